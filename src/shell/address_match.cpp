#include "shell/address_match.h"

#include <optional>
#include <string>

#include "core/text.h"
#include "core/url.h"
#include "net/url_path.h"

namespace quenta {
namespace {

std::string_view PathOf(std::string_view object) {
  return object.substr(0, object.find_first_of("?#"));
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool IsServerAddress(std::string_view url, std::string_view server_base, std::string_view path_prefix) {
  const auto target = SplitUrl(url);
  const auto server = SplitUrl(server_base);
  if (!target || !server) return false;
  if (target->scheme != server->scheme || target->port != server->port ||
      !EqualsIgnoreAsciiCase(target->host, server->host)) {
    return false;
  }
  // A base of "http://host" has the path "/"; the prefixes the policies use start with "/".
  std::string expected(PathOf(server->object));
  if (!expected.empty() && expected.back() == '/') expected.pop_back();
  expected.append(path_prefix);
  // Escapes and dot segments could hide a different path behind a matching prefix; the server
  // resolves them, so the prefix is compared with what it will serve.
  const std::optional<std::string> path = NormalisedUrlPath(PathOf(target->object));
  return path && StartsWithIgnoringCase(*path, expected);
}

bool IsLocalPage(std::string_view url, std::string_view page_path) {
  constexpr std::string_view kScheme = "file://";
  if (!StartsWithIgnoringCase(url, kScheme)) return false;
  std::string_view rest = url.substr(kScheme.size());
  // "file://localhost/..." names the same file as "file:///...".
  if (StartsWithIgnoringCase(rest, "localhost/")) rest.remove_prefix(std::string_view("localhost").size());
  const std::string path = UrlDecodeUtf8(PathOf(rest));
  return !path.empty() && EqualsIgnoreAsciiCase(path, page_path);
}

std::string FileUrl(std::string_view path) { return "file://" + PercentEncoded(path, true); }

}  // namespace quenta
