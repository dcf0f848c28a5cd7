// A scenario in a private directory: description texts written under the
// names the compiler looks for, and the model that reads or compiles them.
#pragma once

#include <string>

#include "compiler/compile.h"
#include "compiler/reader.h"
#include "driver/description_files.h"
#include "driver/one_shot_run.h"
#include "model/file_names.h"
#include "model/model.h"
#include "test_support.h"

namespace testing_support {

class ScenarioFixture {
 public:
  ScenarioFixture() {
    m.nome_scenario = "Prova";
    m.numero_treno = "7";
  }

  scenario::FileNames names() const { return {m.nome_scenario, m.numero_treno}; }
  std::filesystem::path file_path(const std::string& name) const { return dir / name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

  void linea(const std::string& text) { write_bytes(dir / names().linea_txt(), text); }
  void treno(const std::string& text) { write_bytes(dir / names().treno_txt(), text); }
  bool line_text_left() const { return exists(names().linea_txt()); }
  bool train_text_left() const { return exists(names().treno_txt()); }

  // Both readers, as the compile sequence runs them, without post-processing.
  scenario::Modello& read_texts(std::int32_t j = 0) {
    m.scrivi_linea = j;
    m.numero_errore = 0;
    scenario::clear_route_table(m);
    scenario::OneShotDescriptionFile line((dir / names().linea_txt()).string());
    scenario::OneShotDescriptionFile train((dir / names().treno_txt()).string());
    scenario::memorizza_dati(m, {line, train});
    return m;
  }
  // The whole compile sequence; `status` says how it ended.
  scenario::Modello& compile_folder(std::int32_t j = 0) {
    status = scenario::memorizza_percorso(m, dir.str(), j);
    return m;
  }

  TempDir dir;
  scenario::Modello m;
  scenario::CompileStatus status;
};

// A line description of `length` metres with `body` as its body.
inline std::string line_with(const std::string& body, int length = 10000) {
  return "[generale]\r\nlunghezza percorso, " + std::to_string(length) + "\r\n[curve]\r\n" +
         body + "[fine]\r\n";
}

// A train description with `rows` after its "[generale]" field.
inline std::string train_with(const std::string& rows) {
  return "[generale]\r\n" + rows + "[fine]\r\n";
}

// Reads `rows` as the train description over a 30,000 m line (last cell
// 740) whose body is `line_body`. posizione_errore starts at -1, so a test
// sees whether an error set it.
inline scenario::Modello& read_train_over_line(ScenarioFixture& f, const std::string& rows,
                                               const std::string& line_body = "") {
  f.linea(line_with(line_body, 30000));
  f.treno(rows);
  f.m.posizione_errore = -1;
  return f.read_texts();
}

}  // namespace testing_support
