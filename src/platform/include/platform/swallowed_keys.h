// The keys a web view keeps from its page, decided on plain values so the rule is testable
// without a toolkit.
#pragma once

#include <cstdint>

namespace platform {

// Key symbols are X11 keysyms, which the toolkit's key values are.
inline constexpr std::uint32_t kKeyF5 = 0xFFC2;

// True for F5 with any modifiers and for Ctrl with O, P, N, F, L or A (either case), the
// browser's own reload, open, print, new window, find, address and select-all commands. A chord
// with Alt is a system key and always reaches the page.
bool IsSwallowedKey(std::uint32_t keysym, bool ctrl, bool alt);

}  // namespace platform
