// The tray icon docked in a real tray host: clicks reach the client, and a host that restarts is
// reported so the client can add its icon again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "integration/x11/x11_platform.h"

namespace x11_test {
namespace {

using test_support::ChildProcess;
using test_support::OutputOf;

constexpr int kTrayHeight = 24;

// A tray host along the bottom edge, from the left: the first icon's middle is at (9, height - 12).
std::unique_ptr<ChildProcess> StartTrayHost() {
  return std::make_unique<ChildProcess>(std::vector<std::string>{
      "trayer", "--edge", "bottom", "--align", "left", "--widthtype", "pixel", "--width", "100", "--height",
      std::to_string(kTrayHeight)});
}

class TrayRecorder final : public platform::TrayEvents {
 public:
  void OnTrayLeftUp() override { Record("left up"); }
  void OnTrayRightUp() override { Record("right up"); }
  void OnTrayHostRestarted() override { Record("host restarted"); }

  std::vector<std::string> events;
  std::function<void()> on_event;

 private:
  void Record(const std::string& event) {
    events.push_back(event);
    if (on_event) on_event();
  }
};

TEST(Tray, ClicksAndAHostRestartReachTheClient) {
  platform::Platform* platform = X11Platform();
  if (!platform) GTEST_SKIP() << "needs an X display";
  if (OutputOf({"sh", "-c", "command -v trayer"}).empty()) GTEST_SKIP() << "needs trayer, a tray host";
  const platform::Size screen = platform->screen.PrimarySize();
  const std::string icon_x = "9";
  const std::string icon_y = std::to_string(screen.height - kTrayHeight / 2);

  std::unique_ptr<ChildProcess> host = StartTrayHost();
  UiLoop loop(*platform);
  TrayRecorder recorder;
  recorder.on_event = [&] { loop.Finish(); };
  platform->tray.SetEvents(&recorder);
  ASSERT_TRUE(platform->tray.Add(platform::kNoIcon, "tip"));

  // The icon docks whenever the host is ready; clicking until a click arrives waits for that.
  for (const std::string button : {"1", "3"}) {
    loop.PollEvery(200, [&] { OutputOf({"xdotool", "mousemove", icon_x, icon_y, "click", button}); });
    ASSERT_TRUE(loop.Run()) << "button " << button;
  }
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"left up", "right up"}));

  host->Kill();
  host = StartTrayHost();
  ASSERT_TRUE(loop.Run());
  EXPECT_EQ(recorder.events.back(), "host restarted");

  platform->tray.Remove();
  platform->tray.SetEvents(nullptr);
}

}  // namespace
}  // namespace x11_test
