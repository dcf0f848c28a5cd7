#include "compiler/line_features.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "rows/records.h"
#include "compiler/rounding.h"
#include "rows/text_match.h"
#include "compiler/value_checks.h"
#include "compiler/value_kinds.h"
#include "text/field_reader.h"

namespace scenario {
namespace {

// Steps of the plan, each point from the two before it. The step vector is
// turned by k and deliberately not normalised; the operations keep this
// order so every build gives the same bits. Each step waits on the one
// before, so the last two points and the write positions in the plan's
// file images ride in registers through a run of steps: reloading any of
// them from memory would lengthen the chain.
class PlanSteps {
 public:
  PlanSteps(Tracciato& t, std::size_t c)
      : out_(t), x0_(t.value(c - 2, 0)), y0_(t.value(c - 2, 1)), x1_(t.value(c - 1, 0)),
        y1_(t.value(c - 1, 1)) {
    // The plan cursor and the plan's own count of points set move together.
    if (out_.next_point() != c) throw std::logic_error("the plan cursor is not at the plan's next point");
  }

  // `n` steps of curvature k; the straight steps apart, so that neither
  // loop tests k.
  void take(std::size_t n, double k) {
    if (k == 0.0) follow(n, Straight{});
    else follow(n, Curved{k});
  }

 private:
  // How a step turns the one before it.
  struct Straight {
    std::pair<double, double> operator()(double dx, double dy) const { return {dx, dy}; }
  };
  struct Curved {
    double k;
    std::pair<double, double> operator()(double dx, double dy) const {
      return {dx + k * dy, dy - k * dx};
    }
  };
  // One step, its state its own: a lambda holding references to the
  // caller's doubles made GCC reload them after every byte stored into the
  // images (bytes may alias anything).
  template <typename Turn>
  struct Step {
    double x0, y0, x1, y1;
    Turn turn;
    std::pair<double, double> operator()() {
      const auto [sx, sy] = turn(x1 - x0, y1 - y0);
      const double x = x1 + sx;
      const double y = y1 + sy;
      x0 = x1;
      y0 = y1;
      x1 = x;
      y1 = y;
      return {x, y};
    }
  };
  template <typename Turn>
  void follow(std::size_t n, Turn turn) {
    Step<Turn> s{x0_, y0_, x1_, y1_, turn};
    out_.reals(n, s);
    x0_ = s.x0;
    y0_ = s.y0;
    x1_ = s.x1;
    y1_ = s.y1;
  }

  Tracciato::Appender out_;
  double x0_, y0_, x1_, y1_;
};

}  // namespace

std::int64_t point_cell(std::int32_t position) { return nearest_index(position / 50.0 + 1); }

double curvature(std::string_view keyword) {
  const auto& k = curve_class_curvature;
  for (std::size_t class_index = 0; class_index < k.size(); ++class_index) {
    if (contains(keyword, curve_class_digits.substr(class_index, 1)))
      return contains_ci(keyword, std::string_view(&curve_left, 1)) ? -k[class_index] : k[class_index];
  }
  return 0.0;
}

void seed_plan(Tracciato& t) {
  if (!t.exists()) return;
  t.set_integer_point(0, 0, 0);
  t.set_integer_point(1, 0, 1);
}

bool lay_curve(Modello& m, LineState& st, std::int64_t start, std::int64_t length,
                double k, std::size_t offset) {
  std::int64_t c = st.plan_cursor;
  // Without the plan the cursor moves all the same: the curve's checks and
  // warnings go by it.
  std::optional<PlanSteps> steps;
  if (m.tracciato.exists()) steps.emplace(m.tracciato, static_cast<std::size_t>(c));
  for (int part = 0; part < 2; ++part) {
    // The curve's end is a 32-bit sum, first formed once the straight part
    // is laid.
    const std::int64_t limit =
        part == 0 ? start : in_32(start + length, offset, "the curve's end (start + length)");
    const double bend = part == 0 ? 0.0 : k;
    while (c <= limit) {
      // Each step is checked against the end of the plan before it and the
      // last curve point after it; the steps up to the first point where
      // either could stop the curve go in one run.
      if (c > m.lunghezza_totale)
        throw ReadFailure(offset, "the curve runs past the end of the line plan");
      const std::int64_t last = std::max(c, std::min({limit, std::int64_t{m.lunghezza_totale},
                                                        std::int64_t{last_curve_point}}));
      if (steps) steps->take(static_cast<std::size_t>(last - c + 1), bend);
      c = last + 1;
      if (c > last_curve_point) {
        st.plan_cursor = static_cast<std::int32_t>(c);
        return false;
      }
    }
  }
  st.plan_cursor = static_cast<std::int32_t>(c);
  return true;
}

void complete_plan(Modello& m, LineState& st) {
  const std::int64_t c = st.plan_cursor;
  const std::int64_t last = std::int64_t{m.lunghezza_totale} - 2;
  if (c > last) return;
  if (m.tracciato.exists()) PlanSteps(m.tracciato, static_cast<std::size_t>(c)).take(static_cast<std::size_t>(last - c + 1), 0.0);
  st.plan_cursor = static_cast<std::int32_t>(last + 1);
}

void foresee_plan(Modello& m) {
  const std::int64_t reals = std::int64_t{m.lunghezza_totale} - 3;  // points 2 to lunghezza_totale - 2
  if (reals > 0) m.tracciato.foresee(2, static_cast<std::size_t>(reals));
}

namespace {

// Write-and-advance: at least one cell, then on while the cursor is below
// `up_to`. Every row advances the cursor by at least one cell, so rows out
// of order or crowded at the end can push it past the last cell: a write
// there is a reading failure, as any other out-of-range write.
void write_gradients(Modello& m, LineState& st, std::int64_t up_to, std::size_t offset) {
  const std::int64_t plus_100 = std::int64_t{st.current_gradient} + 100;
  if (plus_100 > std::numeric_limits<std::int32_t>::max())
    throw ReadFailure(offset, "gradient " + std::to_string(st.current_gradient) + " + 100 does not fit 32 bits");
  const std::uint8_t code = low_byte(plus_100);
  std::int64_t c = st.gradient_cursor;
  if (c <= m.ultima_cella) m.origins.gradient.add(c, st.gradient_row);
  do {
    if (c > m.ultima_cella)
      throw ReadFailure(offset, "gradient rows past the end pushed the gradient cursor beyond the last cell (" +
                                    std::to_string(m.ultima_cella) + ")");
    m.celle[static_cast<std::size_t>(c)].codice_pendenza = code;
    ++c;
  } while (c < up_to);
  st.gradient_cursor = static_cast<std::int32_t>(c);
}

}  // namespace

void record_gradient(Modello& m, LineState& st, std::int32_t position, std::int32_t gradient,
                       RowRef row) {
  const std::int64_t i = nearest_index(position / 50.0);
  if (i > 0) write_gradients(m, st, i, row.offset());
  st.current_gradient = gradient;
  st.gradient_row = row;
}

void complete_gradients(Modello& m, LineState& st, std::size_t offset) {
  write_gradients(m, st, std::int64_t{m.ultima_cella} - 2, offset);
}

void memo_montagna(Modello& m, std::int32_t start, std::int32_t end, std::int32_t type,
                   RowRef row) {
  const std::size_t offset = row.offset();
  bool markers = false;
  if (type > 10) {
    type -= 10;
    markers = true;
  }
  if (m.num_montagne >= max_mountains)
    throw ReadFailure(offset, "more than 80 mountains");
  const std::int32_t n = ++m.num_montagne;
  m.montagne_inizio[static_cast<std::size_t>(n)] = start;
  m.montagne_fine[static_cast<std::size_t>(n)] = end;
  // Mountains closer than 151 m to the previous one (or overlapping it) join
  // it as type 3.
  const std::int32_t written = type;
  if (n > 1 && in_32(std::int64_t{start} - m.montagne_fine[static_cast<std::size_t>(n - 1)], offset,
                     "the gap to the previous mountain") <= 150)
    type = 3;

  const std::int64_t first_cell = nearest_index(start / 50.0);
  const std::int64_t last_cell = nearest_index(end / 50.0 - 1);
  if (n > 1) {
    const CellOrigin* o = m.origins.cell(first_cell);
    check_mountain_overlap(m, row, start, written, type,
                           m.montagne_fine[static_cast<std::size_t>(n - 1)], o ? o->mountain : RowRef{});
  }
  if (first_cell <= last_cell && (first_cell < 0 || last_cell > m.ultima_cella))
    throw ReadFailure(offset, "the mountain runs past the track cells");
  std::int64_t k = 1;
  for (std::int64_t i = first_cell; i <= last_cell; ++i, ++k) {
    cella& c = m.celle[static_cast<std::size_t>(i)];
    c.codice_montagna = low_byte(type);
    if (CellOrigin* o = m.origins.cell(i)) o->mountain = row;
    if (markers && k % 4 == 0 && c.tipo_cella == tipo::vuota) {
      note_feature(m, i, row);
      c.tipo_cella = tipo::marcatore_montagna;
    }
  }
}

std::optional<Refusal> memo_indicatori_v_max(Modello& m, std::int32_t position, std::int32_t vas,
                                             std::int32_t vbs, std::int32_t vcs,
                                             std::int32_t strisces, std::int32_t vad,
                                             std::int32_t vbd, std::int32_t vcd,
                                             std::int32_t strisced, RowRef row) {
  const std::size_t offset = row.offset();
  const std::int64_t i = point_cell(position);
  cella& c = m.celle[static_cast<std::size_t>(i)];
  if (!is_free(c)) return Refusal{ScenarioError::speed_board_cell_taken, i};
  auto code = [&](std::int32_t d, std::int32_t s) {
    std::optional<std::int16_t> v = nearest_as<std::int16_t>(d / 5.0 + s * 20.0);
    if (!v) throw ReadFailure(offset, "a speed board code does not fit 16 bits");
    return *v;
  };
  const std::int16_t a = code(vad, vas), b = code(vbd, vbs), cc = code(vcd, vcs);
  // The stripe counts and their code are 16-bit values, and so is every
  // step of the code's arithmetic.
  auto in_16 = [](std::int64_t v) { return v >= -32768 && v <= 32767; };
  const std::int64_t tens = std::int64_t{strisces} * 10;
  const std::int64_t stripes = tens + strisced;
  if (!in_16(strisces) || !in_16(strisced) || !in_16(tens) || !in_16(stripes))
    throw ReadFailure(offset, "a speed board stripe code does not fit 16 bits");
  note_feature(m, i, row);
  c.tipo_cella = tipo::indicatore_v_max;
  c.valore_a = a;
  c.valore_b = b;
  c.valore_c = cc;
  c.valore_d = static_cast<std::int16_t>(stripes);
  return std::nullopt;
}

std::optional<Refusal> memo_cartello(Modello& m, LineState& st, std::int32_t position,
                                     std::string_view text, RowRef row) {
  const std::size_t offset = row.offset();
  const std::int64_t i = point_cell(position);
  cella& c = m.celle[static_cast<std::size_t>(i)];
  if (!is_free(c)) return Refusal{ScenarioError::text_board_cell_taken, i};
  if (st.board_pointer < 1) throw ReadFailure(offset, "more than 80 text boards");
  if (text.size() > 0xFFFF) throw ReadFailure(offset, "a board text longer than 65535 characters");
  note_feature(m, i, row);
  c.tipo_cella = tipo::cartello;
  c.valore_a = low_16(st.board_pointer);
  m.tabella_percorso[static_cast<std::size_t>(st.board_pointer)].testo = text;
  m.origins.entries[static_cast<std::size_t>(st.board_pointer)] = row;
  --st.board_pointer;
  return std::nullopt;
}

namespace {

// Kilometric progressives that the ordering empties all three of.
void warn_progressives_emptied(Modello& m, RowRef t, RowRef d, RowRef u, bool positions_zero) {
  const RowRef first_cell = t.known() ? t : d.known() ? d : u;
  Diagnostic& w = warn(
      m, "progressives-emptied", first_cell.span(),
      positions_zero
          ? "the positions of the kilometric progressives add up to 0 and none has a "
            "progressive above 0: the ordering leaves all three empty"
          : "two kilometric progressives share the greatest position: the ordering leaves all "
            "three empty");
  for (const RowRef row : {d, u})
    if (row.known() && !(row == first_cell)) w.notes.push_back({row.span(), "another progressive record"});
  w.notes.push_back({TextSpan{}, "give the progressives different positions, the greatest "
                                 "first in use; write 0, 0, 0 for one not in use"});
}

}  // namespace

void progressive_ordina(Modello& m) {
  // Each record carries its row, so the rows follow the records into their
  // slots; an emptied slot has none.
  struct Record {
    std::int32_t position = 0, progressive = 0, flag = 0;
    RowRef row;
  };
  auto read_entry = [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    const voce_percorso& v = m.tabella_percorso[k];
    return Record{v.dato1, v.dato2, v.dato3, m.origins.entries[k]};
  };
  const Record T = read_entry(voce::progressiva_tre), D = read_entry(voce::progressiva_due),
               U = read_entry(voce::progressiva_uno);
  std::array<Record, 3> r{};  // all zero unless a rule applies

  // T + D + U, each step in 32 bits; a failure is shown on the last of
  // their rows.
  std::size_t offset = TextSpan::npos;
  for (const Record* x : {&T, &D, &U})
    if (x->row.known() && (offset == TextSpan::npos || x->row.offset() > offset)) offset = x->row.offset();
  const char* sum_what = "the sum of the kilometric progressive positions";
  const std::int32_t td = in_32(std::int64_t{T.position} + D.position, offset, sum_what);
  if (in_32(std::int64_t{td} + U.position, offset, sum_what) == 0) {
    if (T.progressive > 0) r = {T, D, U};
    if (D.progressive > 0) r = {D, T, U};
    if (U.progressive > 0) r = {U, D, T};
  } else {
    if (T.position > D.position && T.position > U.position)
      r = D.position > U.position ? std::array{T, D, U} : std::array{T, U, D};
    if (D.position > T.position && D.position > U.position)
      r = T.position > U.position ? std::array{D, T, U} : std::array{D, U, T};
    if (U.position > T.position && U.position > D.position)
      r = T.position > D.position ? std::array{U, T, D} : std::array{U, D, T};
  }

  auto all_zero = [](const Record& x) { return x.position == 0 && x.progressive == 0 && x.flag == 0; };
  if (all_zero(r[0]) && all_zero(r[1]) && all_zero(r[2]) && !(all_zero(T) && all_zero(D) && all_zero(U)))
    warn_progressives_emptied(m, T.row, D.row, U.row,
                              std::int64_t{T.position} + D.position + U.position == 0);

  for (int k = 0; k < 3; ++k) {
    const auto slot = static_cast<std::size_t>(voce::progressiva_tre + k);
    voce_percorso& v = m.tabella_percorso[slot];
    const Record& x = r[static_cast<std::size_t>(k)];
    const std::int32_t progressive = in_32(std::int64_t{x.progressive} + (x.flag == 1 ? 100 : 0),
                                           x.row.offset(), "a kilometric progressive + 100");
    v.dato1 = x.position;
    v.dato2 = progressive;
    v.dato3 = x.flag;
    m.origins.entries[slot] = x.row;
  }
}

}  // namespace scenario
