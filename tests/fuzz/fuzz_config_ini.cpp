// "config.ini" lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/config_ini.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= keeps the piece after a last '\n', so "a\n" gives "a" and "", and empty content gives
  // one empty line.
  while (start <= content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  if (quenta::DebugModeFromLines(lines, "vbn5Q1Q1")) {
    FUZZ_CHECK(content.find("indebug\tvbn5Q1Q1") != std::string::npos);
  }
  // An empty key must never switch debug mode on, whatever the lines hold.
  FUZZ_CHECK(!quenta::DebugModeFromLines(lines, ""));
  return 0;
}
