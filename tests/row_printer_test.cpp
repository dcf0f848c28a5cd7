// The row printer: what it writes reads back as the records and values it
// was given, and formatting takes it for already formatted and brings an
// untidy copy of it back to it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents_in_memory.h"
#include "rows/row_list.h"
#include "rows/row_printer.h"

namespace {

using namespace scenario;

// The one text value of a "cartello indicatore" row read back from its
// printed form, or nothing when the row does not read back whole.
std::optional<std::string> board_text_read_back(std::string_view text) {
  RowPrinter p;
  p.line(general_header);
  p.line("[indicazioni]");
  p.row(record(RecordId::cartello), {-50}, text);
  p.line("[fine]");
  const std::string printed = p.take();
  const RowList l = read_rows(printed, Text::linea, false);
  if (l.failure || l.rows.size() != 1 || l.rows[0].record != &record(RecordId::cartello)) return std::nullopt;
  if (l.number(0, 0) != -50) return std::nullopt;
  return std::string(l.text_value(0, 1));
}

TEST(RowPrinter, ATextIsWrittenAsAFieldThatReadsBackAsIt) {
  struct Case {
    std::string text, written;
    bool reads_back = true;
  };
  const Case cases[] = {
      {"PONTE ROTTO", "PONTE ROTTO"},
      {"", ""},
      {"D'ORO \"NUOVO\"", "D'ORO \"NUOVO\""},  // a quote inside a plain field is kept
      {"A, B", "\"A, B\""},
      {" PONTE", "\" PONTE\""},
      {"PONTE\t", "\"PONTE\t\""},
      {"DUE\r\nRIGHE", "\"DUE\r\nRIGHE\""},
      {"A\nB", "\"A\nB\""},
      {"\"A\"", "\"A\"", false},        // quoted, it reads without its quotes
      {"A, \"B\"", "A, \"B\"", false},  // a quoted field cannot hold a quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_field(c.text), c.written);
    const std::optional<std::string> read = board_text_read_back(c.text);
    EXPECT_EQ(read == c.text, c.reads_back) << (read ? *read : "(no row)");
  }
}

// "title: v1 v2" per row read, a text value between brackets; then where
// reading failed.
std::vector<std::string> described(const RowList& l) {
  std::vector<std::string> out;
  for (const Row& r : l.rows) {
    std::string s = r.record ? std::string(r.record->title) + ":" : "(no record)";
    for (std::size_t k = 0; k < r.value_count; ++k) {
      const Field& f = l.values_of(r)[k];
      if (r.record->values[k].is_text()) s += " [" + std::string(l.text_of(f)) + "]";
      else s += " " + (f.number() ? std::to_string(*f.number()) : "(not a number)");
    }
    out.push_back(s);
  }
  if (l.failure) out.push_back("failure at " + std::to_string(l.failure->row));
  return out;
}

struct Printed {
  std::string text;
  Text which;
  std::vector<std::string> rows;  // as described() reads them back
};

// Rows of both texts with numbers of every shape a 32-bit field takes,
// texts that need quoting, and keywords made for the row.
std::vector<Printed> printed_texts() {
  RowPrinter line;
  line.line(general_header);
  line.row(record(RecordId::lunghezza_percorso), {1000000});
  line.row(repetition_keyword("9"), {0, -2147483648LL});
  line.line("[curve]");
  line.row(curve_keyword(true, 2), {2147483647, 0});
  line.row(record(RecordId::pendenza), {-50, -7});
  line.row(record(RecordId::cartello), {350}, " SOTTOPASSO, USCITA");
  line.line("[fine]");
  RowPrinter train;
  train.line(general_header);
  train.row(record(RecordId::orologio), {8, 30, -1});
  train.line("- SAN MARCO km 0.000");
  train.row(record(RecordId::stazione), {0, 8, 700, 0, 1, 0, 1, 1, 0, 4, 1, 1, 1, 13, 57, 0}, "SAN MARCO, C.LE");
  train.row(record(RecordId::segnale), {1650, 2, 4, 0, 0, 0, 2, 2, 0, 0, 0});
  train.line("[fine]");
  return {{line.take(), Text::linea,
           {"route length: 1000000", "signal repetition: 0 -2147483648", "curve: 2147483647 0",
            "gradient: -50 -7", "text board: 350 [ SOTTOPASSO, USCITA]"}},
          {train.take(), Text::treno,
           {"clock: 8 30 -1", "station: 0 8 700 0 1 0 1 1 0 4 1 1 1 13 57 0 [SAN MARCO, C.LE]",
            "signal: 1650 2 4 0 0 0 2 2 0 0 0"}}};
}

TEST(RowPrinter, RowsReadBackAsTheirRecordsAndValues) {
  for (const Printed& p : printed_texts()) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(described(read_rows(p.text, p.which, true)), p.rows);
  }
  // One row a line, its fields apart by a comma and a blank, CR LF after it.
  EXPECT_EQ(printed_texts()[0].text,
            "[generale]\r\n"
            "lunghezza percorso, 1000000\r\n"
            "ripetizione segnali 9 codici, 0, -2147483648\r\n"
            "[curve]\r\n"
            "curvas2, 2147483647, 0\r\n"
            "pendenza, -50, -7\r\n"
            "cartello indicatore, 350, \" SOTTOPASSO, USCITA\"\r\n"
            "[fine]\r\n");
}

// Every row indented, blanks before each comma outside quotes and after
// its last value: what formatting deletes. Headers and comments as they are.
std::string untidy(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find(written_line_end, at);
    const std::string line = text.substr(at, end - at);
    at = end + written_line_end.size();
    if (line.starts_with('[') || line.starts_with('-')) {
      out += line;
    } else {
      out += " \t";
      bool quoted = false;
      for (const char c : line) {
        quoted = quoted != (c == '"');
        if (c == field_comma && !quoted) out += " \t";
        out += c;
      }
      out += "  \t";
    }
    out += written_line_end;
  }
  return out;
}

TEST(RowPrinter, FormattingLeavesAPrintedTextAsItIsAndBringsAnUntidyOneBackToIt) {
  for (const Printed& p : printed_texts()) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(testing_support::formatted_in_memory(p.text, p.which), p.text);
    const std::string messy = untidy(p.text);
    ASSERT_NE(messy, p.text);
    const std::string tidy = testing_support::formatted_in_memory(messy, p.which);
    EXPECT_EQ(tidy, p.text);
    EXPECT_EQ(described(read_rows(tidy, p.which, true)), p.rows);
  }
}

}  // namespace
