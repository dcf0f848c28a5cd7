// Writes the seed corpora of the fuzz targets into DIR/<target>/: the
// embedded scenario's texts and small texts that reach every record kind
// and the main error paths, and compiled files made by the compiler itself
// (a small plan is built directly, since a compiled one is 140 KB at least).
//   make_seed_corpora DIR
#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "format/byte_buffer.h"
#include "compiler/compile.h"
#include "driver/one_shot_run.h"
#include "format/compiled_files.h"
#include "model/file_names.h"
#include "compiler/line_features.h"
#include "model/model.h"
#include "platform/platform.h"
#include "text/scenario_texts.h"
#include "text/text_writer.h"

#include <nlohmann/json.hpp>

namespace {

using namespace scenario;
namespace fs = std::filesystem;

// The compile target's separator between the line and the train text.
constexpr std::string_view separator = "~~treno~~";

void write_file(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string line_text(const std::string& general, const std::string& body) {
  return "[generale]\r\n" + general + "[curve]\r\n" + body + "[fine]\r\n";
}
std::string line_text(const std::string& body) {
  return line_text("lunghezza percorso, 10000\r\n", body);
}
std::string train_text(const std::string& rows) { return "[generale]\r\n" + rows + "[fine]\r\n"; }

const std::string small_line = line_text(
    "lunghezza percorso, 10000\r\n"
    "progressiva chilometrica uno, 0, 1200, 1\r\n"
    "sfondo uno, 5\r\nsfondo due, 1\r\nsfondo tre, 2\r\n"
    "ripetizione segnali 9 codici, 50, 7000\r\n",
    "curvad3, 800, 450\r\ncurvas1, 2000, 300\r\n"
    "[pendenze]\r\npendenza, 1000, 3\r\npendenza, 4000, -2\r\n"
    "[montagne]\r\nmontagna, 5000, 6000, 12\r\n"
    "[cartelli]\r\nindicatori_vmax, 700, 100, 105, 110, 1, 60, 60, 60, 0\r\n"
    "cartello indicatore, 3000, \"PASSAGGIO A LIVELLO\"\r\n");

const std::string small_train = train_text(
    "numero vetture, 6\r\npercentuale massa frenata, 110\r\nsabbia, 200\r\n"
    "orologio, 8 30 0\r\n"
    "[aderenze]\r\naderenza, 0, 100\r\naderenza, 2000, 90\r\n"
    "[vel_limite]\r\nvelocita, 0, 100\r\nvelocita, 5000, 80\r\n"
    "[stazioni]\r\n"
    "stazione, 0, 8, 700, 0, 1, 0, 1,1,0, 4,1,1, 1, 8,30, 0, PARTENZA\r\n"
    "stazione, 4000, 22, 500, 0, 0, 1, 0,0,0, 4,1,1, 0, 0, 0, 0, MEZZO\r\n"
    "stazione, 8500, 5, 800, 0, 1, 0, 1,1,0, 2,1,1, 0, 8,45, 0, ARRIVO\r\n"
    "[rallentamenti]\r\nrallentamento, 6000, 30, 500, 1, 1, 0\r\n"
    "[segnali]\r\nsegnale, 1650, 2, 3, 0, 0, 0, 0, 0,0,0, 0\r\n"
    "segnale, 7000, 2, 4, 1, 0, 0, 2, 2,1,0, 150\r\n"
    "abbattimento, 3500, 60\r\n");

void field_reader_seeds(const fs::path& d) {
  write_file(d / "embedded_line.txt", joined_lines(embedded_line_lines()));
  write_file(d / "embedded_train.txt", joined_lines(embedded_train_lines()));
  write_file(d / "quoted.txt", "\"a, b\" rest, \"open\r\n \" x\",\"\"\r\n");
  write_file(d / "numbers.txt", "1, -2, +3, , 007,\t8 9\r\n-2147483648, 2147483647, 2147483648, -, +, 1x\r\n");
  write_file(d / "line_ends.txt", "a\rb\nc\r\nd\n\re,\r\n  \t \r\n,,");
}

void line_reader_seeds(const fs::path& d) {
  write_file(d / "embedded_line.txt", joined_lines(embedded_line_lines()));
  write_file(d / "every_record.txt", small_line);
  write_file(d / "comments.txt",
         line_text("- una nota, lunghezza percorso, 5000\r\nlunghezza percorso, 5000\r\n",
               "-curvad3, 100, 100\r\ncurvas6, 500, 100\r\n-[x]\r\npendenza, 1000, 1\r\n"));
  write_file(d / "no_general_section.txt", "lunghezza percorso, 1000\r\n");
  write_file(d / "too_long.txt", line_text("lunghezza percorso, 1000001\r\n", ""));
  write_file(d / "longest_curved.txt",
         line_text("lunghezza percorso, 1000000\r\n", "curvad1, 0, 999000\r\n"));
  write_file(d / "repetition_not_50.txt",
         line_text("lunghezza percorso, 5000\r\nripetizione segnali 4 codici, 30, 100\r\n", ""));
  write_file(d / "curve_without_class.txt", line_text("curvad, 100, 100\r\n"));
  write_file(d / "board_on_board.txt", line_text("indicatori_vmax, 1000, 100,100,100,0, 0,0,0,0\r\n"
                                         "cartello indicatore, 1000, STOP\r\n"));
  write_file(d / "beyond_the_cells.txt", line_text("pendenza, 20000, 3\r\n"));
  write_file(d / "no_length.txt", line_text("sfondo uno, 4\r\n", "pendenza, 100, 3\r\n"));
  write_file(d / "curve_past_point_1000000.txt",
         line_text("lunghezza percorso, 1000000\r\n", "curvad1, 999000, 5000\r\n"));
  std::string mountains;
  for (int i = 0; i < 81; ++i)
    mountains += "montagna, " + std::to_string(1000 + 100 * i) + ", " + std::to_string(1050 + 100 * i) + ", 1\r\n";
  write_file(d / "more_than_80_mountains.txt", line_text(mountains));
}

void compile_seeds(const fs::path& d) {
  const std::string sep(separator);
  write_file(d / "embedded.txt", joined_lines(embedded_line_lines()) + sep + joined_lines(embedded_train_lines()));
  write_file(d / "every_record.txt", small_line + sep + small_train);
  write_file(d / "line_only.txt", small_line);
  write_file(d / "empty_train.txt", small_line + sep);
  write_file(d / "stations_too_close.txt",
         line_text("") + sep +
             train_text("stazione, 1000, 8, 700, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, A\r\n"
                   "stazione, 1500, 8, 700, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, B\r\n"));
  write_file(d / "signal_on_signal.txt",
         line_text("") + sep +
             train_text("segnale, 1650, 2,3,0, 0,0, 0, 0,0,0, 0\r\nsegnale, 1650, 2,3,0, 0,0, 0, 0,0,0, 0\r\n"));
  write_file(d / "station_stop_past_the_cells.txt",
         line_text("") + sep + train_text("stazione, 1000, 7, 20000, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, A\r\n"));
  write_file(d / "station_stop_before_cell_2.txt",
         line_text("") + sep + train_text("stazione, -100, 5, 0, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, A\r\n"));
  // 79 text boards leave one route entry: the first station fills the table.
  std::string boards;
  for (int i = 0; i < 79; ++i) boards += "cartello indicatore, " + std::to_string(1000 + 100 * i) + ", T\r\n";
  write_file(d / "station_table_full.txt",
         line_text(boards) + sep + train_text("stazione, 500, 8, 700, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, A\r\n"));
  write_file(d / "slowdowns.txt",
         line_text("") + sep +
             train_text("rallentamento, 1000, 30, 0, 0, 0, 0\r\n"
                   "rallentamento, 3000, 60, 1000, 1, 1, 5\r\n"
                   "segnale, 4100, 2,3,0, 0,0, 0, 0,0,0, 0\r\n"
                   "abbattimento, 2000, 0\r\n"));
}

void compile_folder(const std::string& folder, const std::string& line,
                    const std::string& train, std::int32_t j, Modello& m) {
  m.nome_scenario = "Seme";
  m.numero_treno = "1";
  const FileNames names{m.nome_scenario, m.numero_treno};
  write_file(fs::path(folder) / names.linea_txt(), line);
  write_file(fs::path(folder) / names.treno_txt(), train);
  memorizza_percorso(m, folder, j);
}

std::string plan_bytes(std::int32_t last_point, std::int64_t start, std::int64_t length, double k) {
  Modello m;
  m.lunghezza_totale = last_point;
  m.tracciato.create(last_point);
  seed_plan(m.tracciato);
  LineState st;
  if (length > 0) lay_curve(m, st, start, length, k, 0);
  complete_plan(m, st);
  std::string bytes;
  serialize_plan(m.tracciato, 4096, [&](std::span<const std::uint8_t> b) {
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  });
  return bytes;
}

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void dump_seeds(const fs::path& d) {
  char folder_template[] = "/tmp/make_seed_corpora.XXXXXX";
  if (mkdtemp(folder_template) == nullptr) throw std::runtime_error("cannot create a directory under /tmp");
  const std::string folder = folder_template;
  const FileNames names{"Seme", "1"};
  {
    Modello m;
    compile_folder(folder, joined_lines(embedded_line_lines()), joined_lines(embedded_train_lines()), 0, m);
    write_file(d / "embedded.sim", file_bytes(fs::path(folder) / names.percorso_sim()));
    write_file(d / "embedded_cells.dat", file_bytes(fs::path(folder) / names.celle_dat()));
    write_file(d.parent_path() / "decompile" / "embedded.txt",
           file_bytes(fs::path(folder) / names.percorso_sim()) + "~~celle~~" +
               file_bytes(fs::path(folder) / names.celle_dat()));
  }
  {
    Modello m;
    compile_folder(folder, small_line, small_train, 0, m);
    write_file(d / "small.sim", file_bytes(fs::path(folder) / names.percorso_sim()));
    write_file(d / "small_cells.dat", file_bytes(fs::path(folder) / names.celle_dat()));
    // The decompiler's seeds: route file, cells, and a small plan that is
    // not the line's (a whole one is 140 KB at least).
    const std::string pair = file_bytes(fs::path(folder) / names.percorso_sim()) + "~~celle~~" +
                               file_bytes(fs::path(folder) / names.celle_dat());
    write_file(d.parent_path() / "decompile" / "small.txt", pair);
    write_file(d.parent_path() / "decompile" / "small_with_plan.txt", pair + "~~linea~~" + plan_bytes(40, 10, 12, 0.002));
  }
  fs::remove_all(folder);
  write_file(d / "points_0_to_3_linea.dat", plan_bytes(3, 0, 0, 0.0));
  write_file(d / "right_curve_linea.dat", plan_bytes(40, 10, 12, 0.002));
  write_file(d / "left_curve_linea.dat", plan_bytes(24, 4, 6, -0.003));
}

// Sessions for the language server: framed JSON-RPC messages that open,
// change and ask about a train and a line text, and damaged framing.
void lsp_seeds(const fs::path& d) {
  using nlohmann::json;
  int id = 0;
  auto message = [&](const std::string& method, json params, bool is_request) {
    json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    if (is_request) m["id"] = ++id;
    const std::string body = m.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  auto document = [](const std::string& uri) { return json{{"textDocument", {{"uri", uri}}}}; };
  auto at_position = [&](const std::string& uri, int line_no, int column) {
    json p = document(uri);
    p["position"] = {{"line", line_no}, {"character", column}};
    return p;
  };
  const std::string opening =
      message("initialize",
                {{"capabilities",
                  {{"textDocument", {{"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}}}},
                true) +
      message("initialized", json::object(), false);
  const std::string closing = message("shutdown", nullptr, true) + message("exit", nullptr, false);
  auto session = [&](const std::string& uri, const std::string& text, const std::string& changed) {
    json range = document(uri);
    range["range"] = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99}, {"character", 0}}}};
    // One message a statement: the operands of one `+` chain may be
    // evaluated in any order, and the request ids with them, so that the
    // files would depend on the compiler.
    std::string s = opening;
    s += message("textDocument/didOpen",
                   {{"textDocument", {{"uri", uri}, {"languageId", "plaintext"}, {"version", 1}, {"text", text}}}},
                   false);
    s += message("textDocument/hover", at_position(uri, 11, 10), true);
    s += message("textDocument/hover", at_position(uri, 13, 70), true);
    s += message("textDocument/inlayHint", range, true);
    s += message("textDocument/documentSymbol", document(uri), true);
    s += message("textDocument/completion", at_position(uri, 3, 0), true);
    s += message("textDocument/didChange",
                   {{"textDocument", {{"uri", uri}, {"version", 2}}},
                    {"contentChanges", json::array({{{"text", changed}}})}},
                   false);
    s += message("textDocument/didClose", document(uri), false);
    return s + closing;
  };
  write_file(d / "train.txt", session("file:///s/Seme_1-.txt", small_train,
                                   train_text("segnale, 1650, 2,3,0, 0,0, 0, 0,0,0, 0\r\n"
                                         "segnale, 1650, 2,3,0, 0,0, 0, 0,0,0, 0\r\n")));
  write_file(d / "line.txt", session("file:///s/Seme_linea.txt", small_line, line_text("pendenza, 1000, 3x\r\n")));
  write_file(d / "damaged.txt", opening + "Content-Length: 5x\r\n\r\n" + "Content-Length: 3\r\n\r\n[1]" +
                                "Content-Length: 9\r\n\r\n{not json" + closing);
  // Nested past the limit inside params and at the top, and just inside it.
  auto nested = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  const std::string deep = nested(14000);
  json nested_array = json::array();
  for (int i = 0; i < 250; ++i) nested_array = json::array({nested_array});
  const std::string deep_change =
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)"
      R"({"uri":"file:///s/Seme_1-.txt","version":2},"contentChanges":)" +
      deep + "}}";
  write_file(d / "deep.txt", opening +
                             message("textDocument/didOpen",
                                       {{"textDocument", {{"uri", "file:///s/Seme_1-.txt"}, {"version", 1},
                                                          {"text", small_train}}}},
                                       false) +
                             "Content-Length: " + std::to_string(deep_change.size()) + "\r\n\r\n" +
                             deep_change + "Content-Length: " + std::to_string(deep.size()) +
                             "\r\n\r\n" + deep + message("$/setTrace", {{"value", nested_array}}, false) +
                             closing);
  // A large document: one mistake on every row, characters Windows-1252
  // lacks, commas, and a long line, as far as the input length allows.
  std::string huge = "[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\n";
  for (int i = 0; i < 400; ++i) huge += "pendnza, 100, 3\r\n";
  for (int i = 0; i < 300; ++i) huge += "\u03b1\u03b2\u03b3 \U0001F600\r\n";
  huge += std::string(4000, ',') + "\r\n" + std::string(12000, 'x') + "\r\n[fine]\r\n";
  write_file(d / "huge.txt", session("file:///s/Seme_linea.txt", huge, huge + "pendnza, 1, 1\r\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seed_corpora DIR\n", stderr);
    return 64;
  }
  try {
    const fs::path dir = argv[1];
    field_reader_seeds(dir / "field_reader");
    line_reader_seeds(dir / "line_reader");
    compile_seeds(dir / "compile");
    dump_seeds(dir / "dump");
    lsp_seeds(dir / "lsp");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seed_corpora: %s\n", e.what());
    return 1;
  }
  return 0;
}
