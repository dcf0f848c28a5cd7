// The language server behind its message reader, on any bytes: the framing,
// the JSON, the requests and their parameters, and the documents an input
// opens, compiled and described. A disk that holds one small scenario gives
// every text a partner. Besides the sanitizers, each message the server
// writes is checked: a frame whose length is its body's and whose body is
// JSON, whatever the input held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/base_protocol.h"
#include "lsp/server.h"
#include "lsp/workspace.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "lsp: %s\n", what);
  std::abort();
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

class CheckingSink final : public lsp::ByteSink {
 public:
  void write(std::string_view bytes) override {
    constexpr std::string_view header = "Content-Length: ";
    require(bytes.substr(0, header.size()) == header, "a message without its header");
    const std::size_t header_end = bytes.find("\r\n\r\n");
    require(header_end != std::string_view::npos, "a header block without its end");
    const std::string length(bytes.substr(header.size(), header_end - header.size()));
    const std::string_view body = bytes.substr(header_end + 4);
    require(std::to_string(body.size()) == length, "a Content-Length that is not the body's");
    require(nlohmann::json::accept(body), "a body that is not JSON");
  }
};

class FuzzDisk final : public lsp::Disk {
 public:
  lsp::DiskText read(const std::string& path) override { return {text_of(path), {}}; }
  lsp::FileStamp stamp(const std::string& path) override {
    return {text_of(path) ? 1u : 0u, 1, 1, 1};
  }
  bool exists(const std::string& path) override { return text_of(path).has_value(); }
  std::vector<std::string> list(const std::string&) override { return {"Seme_1-.txt"}; }

 private:
  static std::optional<std::string> text_of(const std::string& path) {
    if (ends_with(path, "_linea.txt"))
      return std::string("[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\ncurvad3, 800, 450\r\n"
                         "[pendenze]\r\npendenza, 1000, 3\r\n[fine]\r\n");
    if (ends_with(path, "_1-.txt"))
      return std::string("[generale]\r\nnumero vetture, 6\r\n[segnali]\r\n"
                         "segnale, 1650, 2, 3, 0, 0, 0, 0, 0,0,0, 0\r\n[fine]\r\n");
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lsp::MemorySource in(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckingSink out;
  FuzzDisk disk;
  const int status = lsp::serve(in, out, disk);
  require(status == 0 || status == 1, "an exit status other than 0 or 1");
  return 0;
}
