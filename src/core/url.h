// Splitting an absolute HTTP address into what a connection and a request need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenta {

struct UrlParts {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // an IPv6 literal keeps its brackets
  int port = 0;        // the address's port, else the scheme's default
  std::string object;  // path with query, "/" when the address has no path; no fragment
};

// Nothing when the address has no http or https scheme, no host, or a bad port.
std::optional<UrlParts> SplitUrl(std::string_view url);

}  // namespace quenta
