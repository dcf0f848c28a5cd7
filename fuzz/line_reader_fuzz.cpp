// The line description reader alone, on the input as the line text, read
// from memory: once without the line plan and once with it (j = 1), as the
// compile sequence runs it. A ReadFailure is the expected end of a bad text
// (memorizza_dati records it as error 25); anything else escaping, a
// sanitizer report or a model left inconsistent is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "text/field_reader.h"
#include "model/model.h"
#include "compiler/reader.h"

namespace {

using namespace scenario;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "line reader: %s\n", what);
  std::abort();
}

void read_line(std::string_view text, std::int32_t j) {
  Modello m;
  m.scrivi_linea = j;
  std::int32_t board_pointer = voce::primo_cartello;
  int releases = 0;
  bool finished;
  try {
    finished = read_line_text(m, text, board_pointer, [&] { ++releases; });
  } catch (const ReadFailure& e) {
    require(e.offset() == TextSpan::npos || e.offset() <= text.size(),
             "a failure offset past the text");
    return;
  }
  // The description is let go exactly once on every way out.
  require(releases == 1, "the description was not let go exactly once");
  if (!m.celle.empty())
    require(m.celle.size() == static_cast<std::size_t>(m.ultima_cella) + 1,
             "the cells do not end at ultima_cella");
  if (!finished) return;
  require(!m.celle.empty(), "a finished line without cells");
  require(board_pointer >= 0 && board_pointer <= voce::primo_cartello,
           "the text board pointer left its range");
  require(m.num_montagne >= 0 && m.num_montagne <= max_mountains, "mountain count out of range");
  if (j != 0)
    require(m.tracciato.punti() == static_cast<std::size_t>(m.lunghezza_totale) + 1,
             "the plan does not end at the line's end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_line(text, 0);
  read_line(text, 1);
  return 0;
}
