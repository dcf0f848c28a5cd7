#include "documents_in_memory.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lsp/encoding.h"
#include "lsp/formatting.h"
#include "lsp/json_text.h"

namespace testing_support {

std::unique_ptr<const lsp::Document> document_in_memory(const std::string& text, scenario::Text which) {
  auto d = std::make_unique<lsp::Document>();
  d->bytes = text;
  d->file = lsp::ScenarioFile{which, "A", which == scenario::Text::treno ? "1" : ""};
  d->outline = lsp::outline(d->bytes, which);
  return d;
}

std::string formatted_in_memory(const std::string& text, scenario::Text which) {
  const std::unique_ptr<const lsp::Document> d = document_in_memory(text, which);
  const nlohmann::json edits = nlohmann::json::parse(lsp::json_text(lsp::format_rows(*d, 0, text.size() + 1)));
  const lsp::LineIndex index(text);
  const auto at = [&](const nlohmann::json& p) {
    return index.offset(lsp::Position{p["line"].get<std::size_t>(), p["character"].get<std::size_t>()});
  };
  // Formatting only deletes: the cuts are made from the last one back.
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  for (const nlohmann::json& e : edits) {
    EXPECT_EQ(e["newText"], "");
    cuts.emplace_back(at(e["range"]["start"]), at(e["range"]["end"]));
  }
  std::sort(cuts.rbegin(), cuts.rend());
  std::string out = text;
  for (const auto& [from, to] : cuts) out.erase(from, to - from);
  return out;
}

}  // namespace testing_support
