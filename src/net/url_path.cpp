#include "net/url_path.h"

#include <vector>

#include "core/text.h"

namespace quenta {
namespace {

// Escapes of unreserved characters decoded, the others upper-cased; nothing for the escapes and
// characters no path may hide behind.
std::optional<std::string> DecodedUnreserved(std::string_view path) {
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\') return std::nullopt;
    if (path[i] != '%') {
      decoded += path[i];
      continue;
    }
    const int byte = EscapedByteAt(path, i);
    if (byte < 0 || byte == '/' || byte == '\\') return std::nullopt;
    if (IsUnreservedByte(static_cast<unsigned char>(byte))) {
      decoded += static_cast<char>(byte);
    } else {
      decoded += PercentEncoded(std::string(1, static_cast<char>(byte)), false);
    }
    i += 2;
  }
  return decoded;
}

}  // namespace

std::optional<std::string> NormalisedUrlPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  const std::optional<std::string> decoded = DecodedUnreserved(path.substr(1));
  if (!decoded) return std::nullopt;
  // Segments as RFC 3986 removes dot segments, except that ".." at the root refuses the path.
  std::vector<std::string_view> kept;
  const std::string_view rest = *decoded;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = rest.find('/', start);
    const std::string_view segment = rest.substr(start, end == std::string_view::npos ? end : end - start);
    const bool last = end == std::string_view::npos;
    if (segment == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    // A dot segment at the end leaves the folder it names, with its slash.
    if (last && (segment == "." || segment == "..")) kept.emplace_back();
    if (last) break;
    start = end + 1;
  }
  std::string normalised;
  for (const std::string_view segment : kept) {
    normalised += '/';
    normalised += segment;
  }
  return normalised;
}

}  // namespace quenta
