// The path of an address in the one form that prefix comparisons may trust.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quenta {

// `path` (starting with '/', without query or fragment) with escapes of unreserved characters
// (A-Z a-z 0-9 "-._~") decoded, other escapes kept with upper-case hex, and the dot segments "."
// and ".." resolved, escaped ones included. Nothing for a path that climbs above the root, that
// holds a backslash or an escaped '/' or '\', a '%' that starts no escape, or no leading '/':
// servers read those in ways a prefix cannot tell.
std::optional<std::string> NormalisedUrlPath(std::string_view path);

}  // namespace quenta
