// Dotted version numbers ("1.0.1.2") as the version check compares them.
#pragma once

#include <optional>
#include <string_view>

namespace quenta::service {

// True for 1 to 8 parts of 1 to 9 decimal digits each, joined by single dots.
bool IsVersion(std::string_view text);

// Part by part as numbers, missing parts counting as 0 (so "1.2" equals "1.2.0"): negative, zero or
// positive like strcmp. Nothing when either is not a version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

}  // namespace quenta::service
