// Keyword tests: both descriptions recognise keywords by substrings, some
// with letter case ignored (ASCII letters only, as the writers emit them).
#pragma once

#include <algorithm>
#include <string_view>

namespace scenario {

inline bool contains(std::string_view field, std::string_view word) {
  return field.find(word) != std::string_view::npos;
}

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be lower case.
inline bool contains_ci(std::string_view field, std::string_view word) {
  return std::search(field.begin(), field.end(), word.begin(), word.end(),
                     [](char a, char b) { return ascii_lower(a) == b; }) != field.end();
}

}  // namespace scenario
