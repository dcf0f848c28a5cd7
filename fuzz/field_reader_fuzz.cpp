// The field reader on any text, with any sequence of text and number reads:
// the last 8 bytes of the input choose the reads (one bit each, repeating),
// the rest is the text. Besides the sanitizers, each read is checked for
// what the readers above rely on: it moves forward, stays inside the text,
// and a number is the one the field spells or a ReadFailure.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/field_reader.h"

namespace {

using scenario::FieldReader;
using scenario::ReadFailure;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "field reader: %s\n", what);
  std::abort();
}

bool inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

bool ends_field(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value a number field spells, worked out apart from the reader: empty
// is 0; otherwise an optional sign and digits that fit 32 bits, or nothing.
bool expected_value(std::string_view token, std::int32_t& value) {
  value = 0;
  if (token.empty()) return true;
  if (token.front() == '+') {
    token.remove_prefix(1);
    if (token.empty() || token.front() < '0' || token.front() > '9') return false;
  }
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  return error == std::errc{} && end == token.data() + token.size();
}

void check_location(std::string_view text, std::size_t offset) {
  const scenario::Location l = FieldReader::locate(text, offset);
  require(l.line >= 1 && l.column >= 1 && l.column <= offset + 1, "locate out of range");
  const std::string_view line = FieldReader::line_at(text, offset);
  require(inside(line, text), "line_at outside the text");
  require(line.find_first_of("\r\n") == std::string_view::npos, "line_at holds a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto choices = input.ConsumeIntegral<std::uint64_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();
  const std::string_view whole = text;
  FieldReader r(whole);
  bool location_checked = false;

  for (unsigned i = 0; !r.eof(); ++i) {
    const std::size_t before = r.offset();
    const bool as_number = (choices >> (i % 64)) & 1;
    try {
      if (as_number) {
        const std::int32_t v = r.number();
        const std::size_t start = r.field_start();
        std::size_t end = start;
        while (end < whole.size() && !ends_field(whole[end])) ++end;
        std::int32_t expected = 0;
        require(expected_value(whole.substr(start, end - start), expected) && v == expected,
                 "number() differs from the digits of its field");
      } else {
        const std::string_view t = r.text();
        require(inside(t, whole), "text() outside the text");
        const bool quoted = r.field_start() < whole.size() && whole[r.field_start()] == '"';
        require(quoted ? t.find('"') == std::string_view::npos
                                : t.find_first_of(",\r\n") == std::string_view::npos,
                 "text() runs over its end");
      }
      require(r.field_start() >= before && r.field_start() <= r.offset(),
               "the field starts outside the read");
    } catch (const ReadFailure& e) {
      require(e.offset() <= whole.size(), "a failure offset past the text");
      // locate() scans from the start: once per input keeps the run linear.
      if (!location_checked) check_location(whole, e.offset());
      location_checked = true;
    }
    // Every read consumes at least one byte, so the readers' loops end.
    require(r.offset() > before && r.offset() <= whole.size(), "a read that did not advance");
  }
  if (!location_checked) check_location(whole, whole.size() / 2);
  return 0;
}
