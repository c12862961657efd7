// Password hashes: Argon2id strings (salt and costs inside) at the interactive costs, so a login
// stays well under a second.
#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

namespace quenta::service {

Result<std::string> HashPassword(std::string_view password);
bool PasswordMatches(const std::string& hash, std::string_view password);

}  // namespace quenta::service
