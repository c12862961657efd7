#include "platform/double_click.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kTimeMs = 400;
constexpr int kDistance = 5;

struct Press {
  MouseButton button;
  std::uint32_t time_ms;
  Point at;
  bool completes;
};

TEST(DoubleClickRuleTest, SecondLeftPressInTimeAndPlaceCompletesADoubleClick) {
  constexpr MouseButton kLeft = MouseButton::kLeft;
  const struct {
    const char* fault;
    std::vector<Press> presses;
  } cases[] = {
      {"a lone press is no double click", {{kLeft, 1000, {10, 10}, false}}},
      {"a quick second press on the spot is one",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1100, {10, 10}, true}}},
      {"the double-click time is a strict limit",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1000 + kTimeMs, {10, 10}, false}}},
      {"just inside the time",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1000 + kTimeMs - 1, {10, 10}, true}}},
      {"a late second press starts a pair of its own",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 2000, {10, 10}, false}, {kLeft, 2100, {10, 10}, true}}},
      {"the distance is allowed on both axes at once",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1100, {10 + kDistance, 10 - kDistance}, true}}},
      {"one pixel too far across",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1100, {10 + kDistance + 1, 10}, false}}},
      {"one pixel too far down",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1100, {10, 10 + kDistance + 1}, false}}},
      {"a third quick press is a plain press again",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 1100, {10, 10}, true}, {kLeft, 1200, {10, 10}, false}}},
      {"a fourth completes the next pair",
       {{kLeft, 1000, {10, 10}, false},
        {kLeft, 1100, {10, 10}, true},
        {kLeft, 1200, {10, 10}, false},
        {kLeft, 1300, {10, 10}, true}}},
      {"another button between the two breaks the pair",
       {{kLeft, 1000, {10, 10}, false}, {MouseButton::kRight, 1050, {10, 10}, false}, {kLeft, 1100, {10, 10}, false}}},
      {"two right presses are never a double click",
       {{MouseButton::kRight, 1000, {10, 10}, false}, {MouseButton::kRight, 1100, {10, 10}, false}}},
      {"the server's clock wraps between the two presses",
       {{kLeft, 0xFFFFFF00u, {10, 10}, false}, {kLeft, 0x10u, {10, 10}, true}}},
      {"a press stamped before the first is not quick",
       {{kLeft, 1000, {10, 10}, false}, {kLeft, 900, {10, 10}, false}}},
  };
  for (const auto& c : cases) {
    DoubleClickRule rule(kTimeMs, kDistance);
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      const Press& press = c.presses[i];
      EXPECT_EQ(rule.Press(press.button, press.time_ms, press.at), press.completes) << c.fault << ", press " << i;
    }
  }
}

}  // namespace
}  // namespace platform
