/*
 * Appends one tab-separated line per call to the file named by QUENTA_TRACE. Each field has its
 * session ids redacted and then its backslashes, tabs and line ends escaped. Both Trace overloads
 * share WriteTraceLine, which opens the file again for each line.
 */
#include "platform/gtk/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/redact.h"
#include "platform/unique_fd.h"

namespace platform::gtk {

namespace {

std::string Escape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (const char c : field) {
    switch (c) {
      // Doubling the backslash keeps escapes unambiguous: a field holding a backslash followed by
      // t is written as four characters, while a real tab is written as two.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

template <typename Fields>
void WriteTraceLine(const Fields& fields) {
  const char* path = std::getenv("QUENTA_TRACE");
  if (!path || !*path) return;
  std::string line;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) line += '\t';
    first = false;
    // Redaction runs before escaping, so it sees the field's raw text.
    line += Escape(RedactSessionIds(field));
  }
  line += '\n';
  // One write of the whole line with O_APPEND: lines of several threads and processes never mix.
  const UniqueFd fd(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!fd) return;
  [[maybe_unused]] const ssize_t written = ::write(fd.get(), line.data(), line.size());
}

}  // namespace

void Trace(std::initializer_list<std::string_view> fields) { WriteTraceLine(fields); }

void Trace(const std::vector<std::string>& fields) { WriteTraceLine(fields); }

}  // namespace platform::gtk
