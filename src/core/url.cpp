/*
 * Splits an absolute http or https address into lower-case scheme, host, port and request object,
 * returning nothing for any other scheme or for a malformed host or port.
 */
#include "core/url.h"

#include "core/text.h"

namespace quenta {

std::optional<UrlParts> SplitUrl(std::string_view url) {
  UrlParts parts;
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  parts.scheme = AsciiLower(url.substr(0, scheme_end));
  if (parts.scheme == "http") {
    parts.port = 80;
  } else if (parts.scheme == "https") {
    parts.port = 443;
  } else {
    return std::nullopt;
  }

  std::string_view rest = url.substr(scheme_end + 3);
  const std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view object = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  // Credentials in the address are not used.
  const std::size_t at = authority.rfind('@');
  // Everything up to the last '@' is dropped, so "a@b@host" leaves "host".
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view port_text;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parts.host = std::string(authority.substr(0, close + 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port_text = after.substr(1);
    }
  } else {
    // The last colon splits host from port; "h:" leaves the port text empty, so the default port
    // stays.
    const std::size_t colon = authority.rfind(':');
    parts.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
  }
  if (parts.host.empty() || parts.host.find_first_of(" \t\r\n\\") != std::string::npos) return std::nullopt;

  if (!port_text.empty()) {
    // More than five digits fails before parsing; within five, "0" and "70000" fail the range
    // check while "00080" gives port 80.
    if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const int port = DecimalValue(port_text);
    if (port < 1 || port > 65535) return std::nullopt;
    parts.port = port;
  }

  const std::size_t fragment = object.find('#');
  if (fragment != std::string_view::npos) object = object.substr(0, fragment);
  // A request always names a path; a bare query belongs to the root.
  if (object.empty() || object.front() == '?') parts.object.push_back('/');
  parts.object.append(object);
  return parts;
}

}  // namespace quenta
