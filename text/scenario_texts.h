// The five texts of the embedded scenario (Belvara_Quintosa, train 254) and
// their writers. Each writer replaces its file whole in `folder`.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/file_names.h"

namespace scenario {

// Line lists, each ending with the sentinel `end_of_lines`.
std::span<const std::string_view> embedded_line_lines();
std::span<const std::string_view> embedded_train_lines();
std::span<const std::string_view> notes_sheet_lines();
std::span<const std::string_view> slowdown_sheet_lines();
std::span<const std::string_view> timetable_card_lines();

void dati_linea(const std::string& folder, const FileNames& names);
void dati_treno(const std::string& folder, const FileNames& names);
void dati_note(const std::string& folder, const FileNames& names);
void dati_rallentamenti(const std::string& folder, const FileNames& names);
void dati_scheda(const std::string& folder, const FileNames& names);

}  // namespace scenario
