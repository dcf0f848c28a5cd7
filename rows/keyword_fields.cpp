#include "rows/keyword_fields.h"

#include "rows/text_match.h"

namespace scenario {

bool holds_general_header(std::string_view field) { return contains_ci(field, general_header); }

KeywordField next_keyword(FieldReader& r, Section s) {
  if (r.eof()) return {};
  std::string_view field = r.text();
  if (r.eof()) return {field, false};
  const bool look_for_end = s != Section::general;
  for (int k = 0; k < comment_fields(s) && contains(field, "-"); ++k) {
    field = r.text();
    if (look_for_end && r.eof()) return {field, false};
  }
  return {field, true};
}

}  // namespace scenario
