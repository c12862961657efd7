/*
 * Reads back the tab-separated trace file under the scratch root, undoing its backslash escapes
 * field by field, and creates the runtime folder when the environment is built. HasTraceLine
 * rereads the whole file on every call, so it sees lines written since the last check.
 */
#include "integration/platform/support/scratch_environment.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

namespace quenta::test {

namespace {

// \t, \r and \n become control characters; a backslash before any other character yields that
// character, and a backslash at the very end is kept.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    switch (const char next = field[++i]) {
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: out += next;
    }
  }
  return out;
}

}  // namespace

// Members are built before this body runs, so the temporary folder already exists.
ScratchEnvironment::ScratchEnvironment() { ::mkdir(runtime().c_str(), 0700); }

std::vector<std::vector<std::string>> ScratchEnvironment::TraceLines() const {
  std::vector<std::vector<std::string>> lines;
  std::istringstream trace(test_support::ReadFile(root() + "/trace"));
  for (std::string line; std::getline(trace, line);) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // A line without tabs yields one field, and a trailing tab yields an empty last field.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(Unescape(line.substr(start, tab - start)));
    }
    fields.push_back(Unescape(line.substr(start)));
    lines.push_back(std::move(fields));
  }
  return lines;
}

bool ScratchEnvironment::HasTraceLine(const std::vector<std::string>& fields) const {
  const auto lines = TraceLines();
  return std::find(lines.begin(), lines.end(), fields) != lines.end();
}

}  // namespace quenta::test
