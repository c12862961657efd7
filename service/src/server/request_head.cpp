#include "server/request_head.h"

#include "core/text.h"
#include "server/limits.h"
#include "util/text_codec.h"

namespace quenta::service {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

HeadCheck Refused(int status) {
  HeadCheck check;
  check.refusal = status;
  return check;
}

}  // namespace

HeadCheck CheckHead(std::string_view head) {
  HeadCheck check;
  bool has_length = false;
  std::size_t lines = 0;
  // Past the request line; each header line up to its LF.
  std::size_t start = head.find('\n');
  while (start != std::string_view::npos && start + 1 < head.size()) {
    const std::size_t end = head.find('\n', start + 1);
    const std::string_view line = Trimmed(head.substr(start + 1, end - start - 1));
    start = end;
    if (line.empty()) break;
    if (++lines > kMaxHeaderLines) return Refused(431);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (EqualsIgnoreAsciiCase(name, "Content-Length")) {
      const auto parsed = ParseCount(value);
      if (!parsed) return Refused(400);
      const auto length = static_cast<std::uint64_t>(*parsed);
      if (check.content_length && *check.content_length != length) return Refused(400);
      check.content_length = length;
      has_length = true;
    } else if (EqualsIgnoreAsciiCase(name, "Transfer-Encoding")) {
      check.chunked = true;
    }
  }
  if (has_length && check.chunked) return Refused(400);
  return check;
}

}  // namespace quenta::service
