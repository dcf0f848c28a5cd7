// The slowdown sheet for the simulator's user: this scenario has no
// temporary speed restrictions, so it says so under four empty lines.
#include "text/scenario_texts.h"

#include "platform/platform.h"
#include "text/text_writer.h"

namespace scenario {
namespace {

// The notice stands on the fifth line, indented by 25 blanks.
constexpr std::string_view lines[] = {
    "",
    "",
    "",
    "",
    "                         NESSUNA PRESCRIZIONE",
    end_of_lines,
};

}  // namespace

std::span<const std::string_view> slowdown_sheet_lines() { return lines; }

void dati_rallentamenti(const std::string& folder, const FileNames& names) {
  write_lines(platform::join_path(folder, names.rallentamenti()), slowdown_sheet_lines());
}

}  // namespace scenario
