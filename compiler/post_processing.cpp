#include "compiler/post_processing.h"

#include <initializer_list>

#include "compiler/diagnose.h"

namespace scenario {
namespace {

// One forward pass over the cells; every search and walk stays within 0..U.
class RoutePostProcessing {
 public:
  explicit RoutePostProcessing(Modello& m) : m_(m), U_(static_cast<std::int64_t>(m.celle.size()) - 1) {}

  void run() {
    for (std::int64_t i = 1; i <= U_ - 2; ++i) {
      if (kind(i) == tipo::avviso_rallentamento) rule_a(i);
      if (kind(i) == tipo::inizio_rallentamento) rule_b(i);
    }
  }

 private:
  cella& at(std::int64_t c) { return m_.celle[static_cast<std::size_t>(c)]; }
  std::uint8_t kind(std::int64_t c) { return at(c).tipo_cella; }
  // A cell beyond U counts as taken.
  bool free(std::int64_t c) { return c >= 0 && c <= U_ && is_free(at(c)); }
  // A point at c, asked for by the slowdown at cell `slowdown` (and standing
  // before the signal at cell `signal`).
  void mark(std::int64_t c, std::int64_t slowdown, std::int64_t signal = -1) {
    note_feature(m_, c, RowRef{});
    if (CellOrigin* o = m_.origins.cell(c)) {
      if (const CellOrigin* p = m_.origins.cell(slowdown)) o->placed_for = p->feature;
      if (const CellOrigin* g = m_.origins.cell(signal)) o->guards = g->feature;
    }
    at(c).tipo_cella = tipo::abbattimento_con_valore;
    at(c).valore_a = protection_value;
  }
  void lower(std::int64_t c) {
    at(c).valore_a = static_cast<std::int16_t>(smaller(protection_value, at(c).valore_a));
  }
  // Error `e` at cell c, placed at the row that wrote the feature of
  // `row_cell`, with what holds each cell it tried.
  Diagnostic& error_at(ScenarioError e, std::int64_t c, std::int64_t row_cell,
                       std::initializer_list<std::int64_t> tried) {
    const CellOrigin* o = m_.origins.cell(row_cell);
    Diagnostic& d = record_error(m_, e, o ? o->feature.span() : TextSpan{},
                                 static_cast<std::int32_t>(c * 50));
    for (const std::int64_t t : tried) note_cell(m_, d, t, "holds");
    return d;
  }

  // Signals up to 20 cells before a warning board get a point just before them.
  void rule_a(std::int64_t i) {
    for (std::int64_t a = 1; a <= 20 && i - a >= 3; ++a) {
      const std::int64_t k = i - a;
      if (kind(k) != tipo::segnale) continue;
      if (free(k - 1)) mark(k - 1, i, k);
      else if (free(k - 2)) mark(k - 2, i, k);
      else if (kind(k - 1) == tipo::abbattimento_con_valore) lower(k - 1);
      else if (kind(k - 2) == tipo::abbattimento_con_valore) lower(k - 2);
      else {
        Diagnostic& d = error_at(ScenarioError::no_cell_before_signal, k, k, {k - 1, k - 2});
        note_cell(m_, d, i, "holds, " + std::to_string(a) + " cells after the signal,");
      }
    }
  }

  void rule_b(std::int64_t i) {
    // Three windows before the start, each with its first free cell marked.
    static constexpr std::int64_t windows[3][3] = {{5, 6, 7}, {11, 12, 13}, {18, 19, 20}};
    for (const auto& f : windows) {
      if (i <= f[2]) continue;
      bool marked = false;
      for (std::int64_t d : f) {
        if (free(i - d)) {
          mark(i - d, i);
          marked = true;
          break;
        }
      }
      if (!marked) error_at(ScenarioError::no_cell_in_window, i, i, {i - f[0], i - f[1], i - f[2]});
    }

    // Through a slow slowdown a point every 8 cells; for a faster one the
    // same walk only finds the end cell.
    const bool slow = at(i).valore_a < slow_slowdown_limit;
    std::int64_t j = i, n = 0;
    while (j < U_) {
      ++j;
      ++n;
      if (slow && n == 8) {
        if (free(j)) { mark(j, i); n = 0; }
        else if (free(j - 1)) { mark(j - 1, i); n = 1; }
        else if (free(j + 1)) { mark(j + 1, i); n = -1; }
        else error_at(ScenarioError::no_cell_in_slowdown, j, i, {j - 1, j, j + 1});
      }
      if (kind(j) == tipo::fine_rallentamento) break;
    }

    // The first signal within 13 cells of the end gets a point before it.
    const std::int64_t s = j;
    for (std::int64_t k = s; k <= s + 12 && k <= U_; ++k) {
      if (kind(k) != tipo::segnale) continue;
      const std::int64_t p = k - 1;
      if (p > 0) {
        if (free(p)) mark(p, i, k);
        else if (free(p - 1)) mark(p - 1, i, k);
        else {
          Diagnostic& d = error_at(ScenarioError::no_cell_in_slowdown, s, i, {p, p - 1});
          note_cell(m_, d, k, "holds, after the slowdown's end,");
        }
      }
      break;
    }
  }

  Modello& m_;
  std::int64_t U_;
};

}  // namespace

void post_process(Modello& m) { RoutePostProcessing(m).run(); }

}  // namespace scenario
