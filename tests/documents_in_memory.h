// Editor documents made in memory, for the tests that call the language
// server's features on a text directly, without a session or a disk.
#pragma once

#include <memory>
#include <string>

#include "lsp/workspace.h"

namespace testing_support {

// `text` open as a document of scenario "A" (train "1"), its rows read.
// Held where it is made: the rows view its bytes.
std::unique_ptr<const lsp::Document> document_in_memory(const std::string& text, scenario::Text which);

// `text` once the edits of formatting it whole are made.
std::string formatted_in_memory(const std::string& text, scenario::Text which);

}  // namespace testing_support
