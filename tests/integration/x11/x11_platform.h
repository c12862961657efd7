// The real backend on the test's X display, and a way to run its event loop until a test is done.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace x11_test {

// The one real backend of the test program (GTK starts once per process); null without a display.
platform::Platform* X11Platform();

// A small window with a caption, as the client's own windows have.
platform::WindowSetup TestWindow(const std::string& title);

// Runs the UI loop in a window of its own until Finish(). A generous limit ends a run that never
// finishes, so a broken backend fails its test instead of hanging it.
class UiLoop final : public platform::WindowEvents {
 public:
  explicit UiLoop(platform::Platform& platform, const std::string& title = "x11 test");

  platform::Window& window() { return *window_; }
  // Without a window manager the loop's window is mapped on top at each run; off the screen it
  // covers nothing a test looks at.
  void KeepOffScreen() { window_->SetRect({-2000, -2000, -1800, -1900}); }
  // False when the limit ended the run.
  bool Run();
  void Finish() { window_->EndModal(); }
  // Calls on_tick every period until Finish(), for conditions the backend reports no event for.
  void PollEvery(int period_ms, std::function<void()> on_tick);

 private:
  void OnTimer(int timer_id) override;

  platform::Ui& ui_;
  std::unique_ptr<platform::Window> window_;
  std::function<void()> on_tick_;
  int poll_period_ms_ = 0;
  bool gave_up_ = false;
};

// A test on the real backend and the display's size as another X client sees it; skipped without
// a display.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;

  platform::Platform* platform_ = nullptr;
  platform::Size display_;
};

}  // namespace x11_test
