// Session ids are bearer credentials: whatever is written to a log or trace file has them removed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kRedacted = "***";

// Replaces the value after every "SS_ID=" with kRedacted.
std::string RedactSessionIds(std::string_view text);

}  // namespace platform
