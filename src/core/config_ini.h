// "config.ini" in the program folder: lines of key, tab, value; only "indebug" is used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quenta {

// Whether the file switches debug mode on. A missing file is created empty (debug mode off). The
// last "indebug" line counts; it switches debug mode on exactly when its value is debug_word (byte
// for byte). An empty debug_word never matches.
bool ReadDebugMode(const std::string& path, std::string_view debug_word);

// The same decision over the file's lines.
bool DebugModeFromLines(const std::vector<std::string>& lines, std::string_view debug_word);

}  // namespace quenta
