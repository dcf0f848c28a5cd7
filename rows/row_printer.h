// How a row is written: the form the decompiler prints its recovered texts
// in, and the one formatting brings a row back to.
//
// A printed row stands alone on its line: its keyword, then each value
// after a comma and one blank, then the line end, CR LF. A number is
// written in decimal, a minus sign before a negative one; a text as the
// field reader reads it back (text/field_reader.h): plain where a plain
// field keeps it whole, between double quotes where it holds a comma or a
// line end or begins or ends with a blank. Formatting deletes blanks
// before a comma and after a row's last value and keeps those after a
// comma, so a printed row is already formatted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "rows/records.h"
#include "text/field_reader.h"
#include "text/text_writer.h"

namespace scenario {

// The comma that ends a field within a row, and what a printed row puts
// between two fields: that comma and one blank.
inline constexpr char field_comma = ',';
inline constexpr std::string_view field_separator = ", ";
static_assert(field_separator.size() == 2 && field_separator[0] == field_comma &&
              is_blank(field_separator[1]));
static_assert(is_line_end(written_line_end.front()) && is_line_end(written_line_end.back()));

// Whether a row ends at `at` as a printed one does: the line ends there,
// or the text.
constexpr bool ends_row(std::string_view text, std::size_t at) {
  return at >= text.size() || is_line_end(text[at]);
}

// `text` as a field that reads back as it. A text that must be quoted and
// holds a double quote has no such field: it is written as it stands and
// reads back otherwise (the compiler never stores one: a quoted field ends
// at its closing quote).
std::string text_field(std::string_view text);

// A description text written row by row.
class RowPrinter {
 public:
  // A line as it stands: a section header, a comment.
  void line(std::string_view s);
  // A row of `rec` under its keyword as the table spells it: its numbers
  // in reading order, then its text, for a record whose last value is one.
  void row(const RecordInfo& rec, std::initializer_list<std::int64_t> numbers,
           std::optional<std::string_view> text = std::nullopt);
  // The same under a keyword made for the row from the table's parts:
  // curve_keyword(), repetition_keyword().
  void row(std::string_view keyword, std::initializer_list<std::int64_t> numbers,
           std::optional<std::string_view> text = std::nullopt);
  // What was printed; the printer starts again empty.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace scenario
