#include "platform/swallowed_keys.h"

namespace platform {

bool IsSwallowedKey(std::uint32_t keysym, bool ctrl, bool alt) {
  if (alt) return false;
  if (keysym == kKeyF5) return true;
  if (!ctrl) return false;
  // Latin letters have their ASCII codes as keysyms; Shift gives the upper-case one.
  const std::uint32_t lower = keysym >= 'A' && keysym <= 'Z' ? keysym - 'A' + 'a' : keysym;
  switch (lower) {
    case 'o': case 'p': case 'n': case 'f': case 'l': case 'a': return true;
    default: return false;
  }
}

}  // namespace platform
