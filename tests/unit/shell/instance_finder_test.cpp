#include "shell/instance_finder.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace quenta {
namespace {

using platform::WindowHandle;
using platform::fake::FakePlatform;
using platform::fake::FakeWorld;

class NoOpEndpoint final : public platform::BusEndpoint {
 public:
  std::int64_t OnBusMessage(platform::MessageNumber, std::uint64_t, std::uint64_t) override { return 0; }
  void OnBringToFront() override {}
};

TEST(InstanceFinder, ListsMainWindowsOfTheProgramInProcessOrder) {
  FakeWorld world;
  FakePlatform self(world, 40, "/a/Plovex_Quenta");
  FakePlatform starting(world, 20, "/b/Plovex_Quenta");   // no main window yet
  FakePlatform upper(world, 30, "/c/PLOVEX_QUENTA", "PLOVEX_QUENTA");
  FakePlatform other(world, 10, "/d/editor", "editor");
  NoOpEndpoint endpoint;
  self.bus.Publish(&endpoint, "PlovexQuenta");
  upper.bus.Publish(&endpoint, "PlovexQuenta-7");
  other.bus.Publish(&endpoint, "PlovexQuenta");  // another program's window never counts

  EXPECT_EQ(ListRunningMainWindows(self.processes, self.bus, kProgramFileName),
            (std::vector<WindowHandle>{{30}, {40}}));
  // Only the first matching process is looked at, and it has no window yet.
  EXPECT_FALSE(FindRunningMainWindow(self.processes, self.bus, kProgramFileName));
  starting.bus.Publish(&endpoint, "PlovexQuenta");
  EXPECT_EQ(FindRunningMainWindow(self.processes, self.bus, kProgramFileName), (WindowHandle{20}));
}

}  // namespace
}  // namespace quenta
