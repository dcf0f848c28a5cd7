// The record table says how each value is kept (its store, its range, what
// a value outside it does, the multiple it must be); the readers keep
// values by their own code. This holds the two to one story: every number
// value of every record, in a scenario that writes every record once, is
// written at and beyond its range and off its multiple, and what the
// readers do is what the table says.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "compiled_in_memory.h"
#include "format/byte_buffer.h"
#include "format/compiled_files.h"
#include "rows/records.h"
#include "rows/row_list.h"
#include "text/new_scenario.h"

namespace {

using namespace scenario;
using testing_support::Compiled;
using testing_support::compile_in_memory;
using testing_support::Place;

struct Outcome {
  std::set<std::string> errors;  // "error-N" codes
  std::string bytes;             // route file then cell file
};

Outcome compile(const std::string& linea, const std::string& treno) {
  const Compiled c = compile_in_memory(linea, treno, Place::line, false);
  Outcome o;
  for (const Diagnostic& d : c.m.diagnostics)
    if (d.code.starts_with("error-")) o.errors.insert(d.code);
  if (o.errors.empty()) {
    ByteBuffer out;
    serialize_route(c.m, out);
    serialize_cells(c.m, out);
    o.bytes.assign(out.data().begin(), out.data().end());
  }
  return o;
}

std::string error_code(std::int32_t n) { return "error-" + std::to_string(n); }

// One value of one row of the new scenario's texts, written otherwise.
struct ValueInText {
  const RecordInfo* record;
  std::size_t index;
  Text text;
  Field field;
  std::int32_t read;  // as the template writes it
};

class RecordTableAgainstReaders : public testing::Test {
 protected:
  void SetUp() override {
    const FileNames names{"Prova", "7"};
    const std::vector<NewText> texts = new_scenario_texts(names, names);
    line_text_ = texts[0].bytes;
    train_text_ = texts[1].bytes;
    sound_ = compile(line_text_, train_text_);
    ASSERT_TRUE(sound_.errors.empty());
    for (const auto& [text, which] : {std::pair{&line_text_, Text::linea}, std::pair{&train_text_, Text::treno}}) {
      const RowList rows = read_rows(*text, which, true);
      for (const Row& r : rows.rows) {
        if (!r.record) continue;
        for (std::size_t i = 0; i < r.value_count; ++i) {
          const Field& f = rows.values_of(r)[i];
          values_.push_back({r.record, i, which, f, f.read});
        }
      }
    }
  }

  // The scenario with the value written as `written`.
  Outcome with(const ValueInText& v, const std::string& written) const {
    std::string linea = line_text_, treno = train_text_;
    std::string& text = v.text == Text::linea ? linea : treno;
    text.replace(v.field.offset, v.field.length, written);
    return compile(linea, treno);
  }

  std::string line_text_, train_text_;
  Outcome sound_;
  std::vector<ValueInText> values_;
};

TEST_F(RecordTableAgainstReaders, EveryRecordIsWrittenInTheScenario) {
  std::set<RecordId> written;
  for (const ValueInText& v : values_) written.insert(v.record->id);
  for (const RecordInfo& r : records())
    if (!r.values.empty()) {
      EXPECT_TRUE(written.contains(r.id)) << r.name;
    }
}

TEST_F(RecordTableAgainstReaders, ValuesAreKeptAsTheTableSays) {
  for (const ValueInText& v : values_) {
    const ValueInfo& info = v.record->values[v.index];
    SCOPED_TRACE(std::string(v.record->name) + " value " + std::to_string(v.index + 1) + " (" +
                 std::string(info.name) + ")");
    const std::int64_t below = info.min - 1, above = info.max + 1;
    const bool in_32_bits_below = below >= INT32_MIN, in_32_bits_above = above <= INT32_MAX;
    if (info.is_text()) {
      // A text is read whole up to its longest and refused beyond it.
      if (info.outside == Outside::failure) {
        EXPECT_FALSE(with(v, std::string(static_cast<std::size_t>(info.max), 'A')).errors.contains("error-25"));
        EXPECT_TRUE(with(v, std::string(static_cast<std::size_t>(above), 'A')).errors.contains("error-25"));
      }
      continue;
    }
    switch (info.outside) {
      case Outside::failure:
        // The reading stops just outside the range, never inside it.
        for (const std::int64_t edge : {info.min, info.max})
          EXPECT_FALSE(with(v, std::to_string(edge)).errors.contains("error-25")) << edge;
        if (in_32_bits_above) {
          EXPECT_TRUE(with(v, std::to_string(above)).errors.contains("error-25"));
        }
        if (in_32_bits_below) {
          EXPECT_TRUE(with(v, std::to_string(below)).errors.contains("error-25"));
        }
        break;
      case Outside::wraps: {
        // Only the store's bits are kept: one turn of them later is the same.
        const Outcome turned = with(v, std::to_string(std::int64_t{v.read} + (std::int64_t{1} << info.bits())));
        EXPECT_TRUE(turned.errors.empty());
        EXPECT_TRUE(turned.bytes == sound_.bytes);
        break;
      }
      case Outside::error:
        if (in_32_bits_above) {
          EXPECT_TRUE(with(v, std::to_string(above)).errors.contains(error_code(info.error)));
        }
        if (in_32_bits_below) {
          EXPECT_TRUE(with(v, std::to_string(below)).errors.contains(error_code(info.error)));
        }
        break;
      case Outside::nothing:
        // Stored as read: a value past the range is no failure.
        if (in_32_bits_above) {
          EXPECT_FALSE(with(v, std::to_string(above)).errors.contains("error-25"));
        }
        break;
    }
    if (info.multiple_of != 0) {
      // Off its multiple by one is the table's error.
      EXPECT_TRUE(with(v, std::to_string(std::int64_t{v.read} + 1)).errors.contains(error_code(info.error)));
    }
    if (info.storage == Storage::fifth) {
      // Kept in steps of 5, to the nearest: 2 more is the same step, 5 more the next.
      EXPECT_TRUE(with(v, std::to_string(std::int64_t{v.read} + 2)).bytes == sound_.bytes);
      EXPECT_FALSE(with(v, std::to_string(std::int64_t{v.read} + 5)).bytes == sound_.bytes);
    }
  }
}

}  // namespace
