#include "platform/swallowed_keys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SwallowedKeysTest, BrowserCommandsStayFromThePageAndSystemKeysReachIt) {
  const struct {
    std::uint32_t keysym;
    bool ctrl;
    bool alt;
    bool swallowed;
  } cases[] = {
      {kKeyF5, false, false, true},  // reload would leave the client's page
      {kKeyF5, true, false, true},   // F5 goes with any modifier...
      {kKeyF5, false, true, false},  // ...but Alt makes it a system key the page gets
      {kKeyF5, true, true, false},   // Alt wins over Ctrl too
      {'o', true, false, true},      // open
      {'p', true, false, true},      // print
      {'n', true, false, true},      // new window
      {'f', true, false, true},      // find
      {'l', true, false, true},      // address
      {'a', true, false, true},      // select all
      {'A', true, false, true},      // with Shift the key is upper case
      {'a', false, false, false},    // a letter typed without Ctrl is the page's
      {'a', true, true, false},      // Ctrl+Alt+A is a system key
      {'c', true, false, false},     // copy stays the page's
      {'v', true, false, false},     // paste stays the page's
      {'x', true, false, false},     // cut stays the page's
      {'z', true, false, false},     // undo stays the page's
      {'O' + 0x1000000u, true, false, false},  // not a Latin letter, whatever its low bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSwallowedKey(c.keysym, c.ctrl, c.alt), c.swallowed)
        << std::hex << c.keysym << " ctrl=" << c.ctrl << " alt=" << c.alt;
  }
}

}  // namespace
}  // namespace platform
