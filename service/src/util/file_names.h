// File names made from what a user or a publisher sent: uploads and setup files.
#pragma once

#include <string>
#include <string_view>

namespace quenta::service {

// Keeps A-Z a-z 0-9 . _ - ; every other character (a whole UTF-8 sequence) becomes '_'. Leading
// dots go, and the result is cut to 100 bytes. Empty when nothing is left.
std::string SafeFileName(std::string_view wanted);

// True when the name is already what SafeFileName makes of it (and not empty): how addresses that
// name a stored file are checked before the file system sees them.
bool IsSafeFileName(std::string_view name);

}  // namespace quenta::service
