/*
 * Picks a response Content-Type from a file's extension, and joins a request path under a folder
 * only when each of its pieces passes IsSafeFileName.
 */
#include "web/static_files.h"

#include <string>
#include <utility>

#include "core/text.h"
#include "util/file_names.h"

namespace quenta::service {

std::string_view ContentTypeOf(const std::filesystem::path& file) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  };
  // Lower-casing lets "LOGO.PNG" match ".png"; only the last extension counts, so "a.tar.gz" gives
  // ".gz" and falls back to octet-stream.
  const std::string extension = quenta::AsciiLower(file.extension().string());
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return "application/octet-stream";
}

std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view relative) {
  std::filesystem::path joined = folder;
  while (true) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    // Every piece goes through IsSafeFileName, including the empty piece that a leading, doubled
    // or trailing slash produces.
    if (!IsSafeFileName(part)) return std::nullopt;
    joined /= std::string(part);
    // "a/b.png" builds folder/a/b.png one piece at a time.
    if (slash == std::string_view::npos) return joined;
    relative.remove_prefix(slash + 1);
  }
}

}  // namespace quenta::service
