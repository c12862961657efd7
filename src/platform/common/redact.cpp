#include "platform/redact.h"

namespace platform {

namespace {

constexpr std::string_view kSessionKey = "SS_ID=";

// A session id runs until the next character that ends a query value or a quoted text.
bool EndsValue(char c) {
  switch (c) {
    case '&': case '#': case ' ': case '\t': case '\r': case '\n':
    case '\'': case '"': case '<': case '>': case ';': case ',': case ')':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string RedactSessionIds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t key = text.find(kSessionKey, pos);
    if (key == std::string_view::npos) break;
    const std::size_t value = key + kSessionKey.size();
    std::size_t end = value;
    while (end < text.size() && !EndsValue(text[end])) ++end;
    out.append(text.substr(pos, value - pos));
    if (end > value) out.append(kRedacted);
    pos = end;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace platform
