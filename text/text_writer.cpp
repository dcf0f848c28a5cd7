#include "text/text_writer.h"

#include "platform/platform.h"

namespace scenario {

std::string joined_lines(std::span<const std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (line == end_of_lines) break;
    text += line;
    text += "\r\n";
  }
  return text;
}

void write_lines(const std::string& path, std::span<const std::string_view> lines) {
  const std::string text = joined_lines(lines);
  platform::OutputFile file = platform::create_replacing(path);
  file.write(text);
  file.close();
}

}  // namespace scenario
