// Resource ids of the client's icons, cursor and sounds (files under res/ named by id).
#pragma once

#include "platform/types.h"

namespace quenta {

inline constexpr platform::ResourceId kIconOnline = 128;
inline constexpr platform::ResourceId kIconFlash = 141;
inline constexpr platform::ResourceId kIconLoggedOut = 146;
inline constexpr platform::ResourceId kIconLoggingIn = 149;
inline constexpr platform::ResourceId kIconAway = 179;
inline constexpr platform::ResourceId kCursorCapture = 176;
inline constexpr platform::ResourceId kSoundMessage = 151;
inline constexpr platform::ResourceId kSoundVisitor = 184;

}  // namespace quenta
