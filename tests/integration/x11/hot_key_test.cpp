// Global hot keys against a real X server: exclusive within and across programs, delivered on the
// UI thread whatever the lock keys' state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "integration/x11/x11_platform.h"

namespace x11_test {
namespace {

using test_support::ChildProcess;
using test_support::OutputOf;

// Builds Alt plus one character with no other modifier; the tests pass it non-letters as well as
// letters.
platform::KeyChord Alt(char letter) { return {.alt = true, .letter = letter}; }

// Another X client trying Alt+<letter>: "held" or "refused".
std::string AnotherProgramTries(ChildProcess& holder) { return holder.ReadLine().value_or("no answer"); }

// Id 1 takes Alt+y; id 2 is refused the same chord, and id 1 is refused a second chord because it
// is in use; Alt+Shift+y is a separate chord, so id 3 gets it; after id 1 lets go, id 2 gets
// Alt+y.
TEST(HotKey, ChordIsExclusiveWithinTheProgramUntilUnregistered) {
  platform::Platform* platform = X11Platform();
  if (!platform) GTEST_SKIP() << "needs an X display";
  platform::HotKey& hot_key = platform->hot_key;

  ASSERT_TRUE(hot_key.Register(1, Alt('y'), [](int) {}));
  EXPECT_FALSE(hot_key.Register(2, Alt('y'), [](int) {})) << "the server lets a client grab twice; we must not";
  EXPECT_FALSE(hot_key.Register(1, Alt('w'), [](int) {})) << "an id in use must not be taken over";
  EXPECT_TRUE(hot_key.Register(3, {.alt = true, .shift = true, .letter = 'y'}, [](int) {}))
      << "another modifier set is another chord";
  hot_key.Unregister(1);
  EXPECT_TRUE(hot_key.Register(2, Alt('y'), [](int) {})) << "unregistering must free the chord";
  hot_key.Unregister(2);
  hot_key.Unregister(3);
}

TEST(HotKey, ChordsOutsideTheLettersAreRefused) {
  platform::Platform* platform = X11Platform();
  if (!platform) GTEST_SKIP() << "needs an X display";
  // Unregistering after each try keeps a wrongly accepted letter from making the next one fail
  // only because id 1 is in use.
  for (const char letter : {'Q', '1', ' ', '\0'}) {
    EXPECT_FALSE(platform->hot_key.Register(1, Alt(letter), [](int) {})) << "letter code " << int{letter};
    platform->hot_key.Unregister(1);
  }
}

TEST(HotKey, ChordHeldByAnotherProgramIsRefusedUntilItLetsGo) {
  platform::Platform* platform = X11Platform();
  if (!platform) GTEST_SKIP() << "needs an X display";
  platform::HotKey& hot_key = platform->hot_key;

  ASSERT_TRUE(hot_key.Register(1, Alt('k'), [](int) {}));
  {
    // The holder is stopped when this scope ends, while id 1 still holds Alt+k.
    ChildProcess other({HOT_KEY_HOLDER, "k"});
    ASSERT_TRUE(other.started());
    EXPECT_EQ(AnotherProgramTries(other), "refused") << "our grab must keep the chord from others";
  }
  hot_key.Unregister(1);

  // A new holder, started only after Unregister, must now get the chord.
  ChildProcess other({HOT_KEY_HOLDER, "k"});
  ASSERT_TRUE(other.started());
  ASSERT_EQ(AnotherProgramTries(other), "held") << "Unregister must give every lock state back to the server";
  // While the other client holds Alt+k, our own Register must fail.
  EXPECT_FALSE(hot_key.Register(1, Alt('k'), [](int) {})) << "BadAccess must be seen as held elsewhere";
  // Closing its input ends the holder's read loop, so it unregisters and returns 0.
  other.CloseInput();
  ASSERT_EQ(other.Wait(), 0);
}

TEST(HotKey, PressReachesTheHolderWhateverTheLockKeys) {
  platform::Platform* platform = X11Platform();
  if (!platform) GTEST_SKIP() << "needs an X display";
  // Each lock key is pressed again after alt+j, so the next case starts with the lock state it had
  // before.
  const std::vector<std::vector<std::string>> presses = {
      {"alt+j"},
      {"Num_Lock", "alt+j", "Num_Lock"},    // NumLock adds Mod2 to the key's state
      {"Caps_Lock", "alt+j", "Caps_Lock"},  // CapsLock adds Lock
  };
  for (const std::vector<std::string>& keys : presses) {
    UiLoop loop(*platform);
    std::vector<int> pressed;
    ASSERT_TRUE(platform->hot_key.Register(7, Alt('j'), [&](int id) {
      pressed.push_back(id);
      loop.Finish();
    }));
    // OutputOf runs xdotool to its end, so the keys are already sent before the loop runs and
    // delivers the press.
    std::vector<std::string> command{"xdotool", "key"};
    command.insert(command.end(), keys.begin(), keys.end());
    OutputOf(command);
    EXPECT_TRUE(loop.Run()) << "no press arrived for " << keys[0];
    // Exactly one delivery, carrying the registered id.
    EXPECT_EQ(pressed, std::vector<int>{7}) << keys[0];
    // Freeing id 7 lets the next case register it again.
    platform->hot_key.Unregister(7);
  }
}

}  // namespace
}  // namespace x11_test
