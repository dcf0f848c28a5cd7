#include "rows/row_printer.h"

#include <algorithm>

namespace scenario {

std::string text_field(std::string_view text) {
  // A plain field runs to the next comma or line end, its blanks at either
  // end left out; one that begins with a double quote is a quoted one.
  const bool plain = text.find(field_comma) == std::string_view::npos &&
                     std::none_of(text.begin(), text.end(), is_line_end) &&
                     (text.empty() || (!is_blank(text.front()) && !is_blank(text.back()) && text.front() != '"'));
  if (plain || text.find('"') != std::string_view::npos) return std::string(text);
  return "\"" + std::string(text) + "\"";
}

void RowPrinter::line(std::string_view s) {
  text_ += s;
  text_ += written_line_end;
}

void RowPrinter::row(const RecordInfo& rec, std::initializer_list<std::int64_t> numbers,
                     std::optional<std::string_view> text) {
  row(rec.keyword, numbers, text);
}

void RowPrinter::row(std::string_view keyword, std::initializer_list<std::int64_t> numbers,
                     std::optional<std::string_view> text) {
  text_ += keyword;
  for (const std::int64_t n : numbers) {
    text_ += field_separator;
    text_ += std::to_string(n);
  }
  if (text) {
    text_ += field_separator;
    text_ += text_field(*text);
  }
  text_ += written_line_end;
}

}  // namespace scenario
