/*
 * Decides debug mode from the "indebug" lines of a tab-separated file, and creates the file empty
 * when it is absent.
 */
#include "core/config_ini.h"

#include "core/files.h"

namespace quenta {

bool DebugModeFromLines(const std::vector<std::string>& lines, std::string_view debug_word) {
  bool debug = false;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    // A line without a tab has no key and is skipped; the value is everything after the first tab,
    // so "indebug\tx\ty" has the value "x\ty".
    const std::string_view key = tab == std::string::npos ? std::string_view() : std::string_view(line).substr(0, tab);
    if (key != "indebug") continue;
    const std::string_view value = std::string_view(line).substr(tab + 1);
    debug = !debug_word.empty() && value == debug_word;
  }
  return debug;
}

bool ReadDebugMode(const std::string& path, std::string_view debug_word) {
  if (!PathExists(path)) {
    WriteWholeFile(path, "");
    return false;
  }
  const auto lines = ReadLines(path);
  return lines && DebugModeFromLines(*lines, debug_word);
}

}  // namespace quenta
