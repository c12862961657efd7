// Which picture a file is, from its own first bytes (never from a name or a header someone sent).
#pragma once

#include <string_view>

namespace quenta::service {

// "image/png", "image/jpeg" or "image/gif"; empty for anything else.
std::string_view ImageContentType(std::string_view bytes);

}  // namespace quenta::service
