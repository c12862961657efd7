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
  const auto finish_on = [&](const std::string& awaited) {
    recorder.on_event = [&loop, &recorder, awaited] {
      if (recorder.events.back() == awaited) loop.Finish();
    };
  };
  platform->tray.SetEvents(&recorder);
  ASSERT_TRUE(platform->tray.Add(platform::kNoIcon, "tip"));

  // The icon docks whenever the host is ready; clicking until a click arrives waits for that. On a
  // busy machine a click more may be on its way when the first arrives.
  for (const auto& [button, event] : {std::pair{"1", "left up"}, std::pair{"3", "right up"}}) {
    finish_on(event);
    loop.PollEvery(200, [&, button = std::string(button)] {
      OutputOf({"xdotool", "mousemove", icon_x, icon_y, "click", button});
    });
    ASSERT_TRUE(loop.Run()) << "button " << button;
  }
  for (const std::string& event : recorder.events) EXPECT_TRUE(event == "left up" || event == "right up") << event;

  host->Kill();
  host = StartTrayHost();
  finish_on("host restarted");
  ASSERT_TRUE(loop.Run());

  platform->tray.Remove();
  platform->tray.SetEvents(nullptr);
}

}  // namespace
}  // namespace x11_test
