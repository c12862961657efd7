#include "integration/x11/x11_platform.h"

#include <cstdlib>

#include "integration/x11/screen_pixels.h"
#include "platform/gtk/gtk_platform.h"

namespace x11_test {

namespace {

constexpr int kLimitTimer = 1;
constexpr int kPollTimer = 2;
constexpr int kLimitMs = 30000;

}  // namespace

platform::Platform* X11Platform() {
  if (!std::getenv("DISPLAY")) return nullptr;
  static const std::unique_ptr<platform::gtk::GtkPlatform> backend = [] {
    int argc = 0;
    char** argv = nullptr;
    return platform::gtk::GtkPlatform::Create(&argc, &argv);
  }();
  return backend->has_display() ? &backend->platform() : nullptr;
}

platform::WindowSetup TestWindow(const std::string& title) {
  platform::WindowSetup setup;
  setup.title = title;
  setup.size = {320, 240};
  return setup;
}

UiLoop::UiLoop(platform::Platform& platform, const std::string& title)
    : ui_(platform.ui), window_(platform.ui.CreateWindow(TestWindow(title))) {
  window_->SetEvents(this);
}

bool UiLoop::Run() {
  gave_up_ = false;
  window_->SetTimer(kLimitTimer, kLimitMs);
  ui_.RunModal(*window_);
  window_->KillTimer(kLimitTimer);
  window_->KillTimer(kPollTimer);
  poll_period_ms_ = 0;
  return !gave_up_;
}

void UiLoop::PollEvery(int period_ms, std::function<void()> on_tick) {
  on_tick_ = std::move(on_tick);
  poll_period_ms_ = period_ms;
  window_->SetTimer(kPollTimer, period_ms);
}

void UiLoop::OnTimer(int timer_id) {
  if (timer_id == kPollTimer) {
    on_tick_();
    // The period counts from the tick's end: a tick slower than its period (reading the whole
    // screen) would otherwise be due again at once, and the toolkit, which draws only when no
    // timer is due, would never draw.
    if (poll_period_ms_ > 0) window_->SetTimer(kPollTimer, poll_period_ms_);
    return;
  }
  gave_up_ = true;
  Finish();
}

void DisplayTest::SetUp() {
  platform_ = X11Platform();
  if (!platform_) GTEST_SKIP() << "needs an X display";
  display_ = DisplaySize();
  ASSERT_GT(display_.width, 0) << "xdotool getdisplaygeometry gave nothing";
}

}  // namespace x11_test
