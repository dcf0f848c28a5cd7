#include "compiler/competition_codes.h"

#include "compiler/diagnose.h"
#include "model/errors.h"

namespace scenario {
namespace {

constexpr std::string_view padding = "aabbccddeeffgghhiillmmnnoo";
constexpr std::size_t code_length = 25;

// Lower case as the Windows-1252 code page has it.
unsigned char to_lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// The clash as the error's diagnostic, at the row that wrote track cell 1,
// before the fatal error ends the compilation.
[[noreturn]] void fatal(Modello& m, ScenarioError e) {
  Diagnostic d;
  d.severity = Severity::error;
  d.code = "error-" + std::to_string(error_number(e));
  d.message = std::string(find_error(e).text);
  if (const CellOrigin* o = m.origins.cell(1)) d.at = o->feature.span();
  if (m.celle[1].tipo_cella != tipo::vuota) note_cell(m, d, 1, "holds");
  d.notes.push_back({TextSpan{}, std::string(find_error(e).remedy)});
  m.diagnostics.push_back(std::move(d));
  throw FatalError(e);
}

}  // namespace

std::string code_text(const Modello& m) {
  std::string t = m.tabella_percorso[voce::ripetizione].testo + m.tabella_percorso[voce::scenario].testo;
  for (char& c : t) c = static_cast<char>(to_lower(static_cast<unsigned char>(c)));
  return t + std::string(padding);
}

std::int32_t codice_gara_st(Modello& m) {
  const std::string text = code_text(m);
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < code_length; ++i)
    sum += static_cast<std::int32_t>(i + 1) * static_cast<unsigned char>(text[i]);
  return sum;
}

std::int16_t codice_gara_og(Modello& m) {
  const std::string text = code_text(m);
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < code_length; ++i) sum += static_cast<unsigned char>(text[i]);
  return static_cast<std::int16_t>(sum);  // at most 25 x 255 = 6375
}

void stamp_headers(Modello& m) {
  voce_percorso& v = m.tabella_percorso[voce::scenario];
  cella& c = m.celle.at(1);
  if (v.intero1 != 0 || c.valore_a != 0) fatal(m, ScenarioError::format_mark_set);
  v.intero1 = marchio_percorso;
  c.valore_a = marchio_celle;
  if (v.dato4 != 0 || c.valore_b != 0) fatal(m, ScenarioError::competition_code_set);
  v.dato4 = codice_gara_st(m);
  c.valore_b = codice_gara_og(m);
}

}  // namespace scenario
