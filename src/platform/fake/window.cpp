/*
 * Keeps a window's state in plain fields for tests to read. The rect starts at origin 0,0 with
 * setup's size. Timer ticks reach events_ only once SetEvents has given it.
 */
#include "platform/fake/window.h"

#include "platform/fake/screen.h"

namespace platform::fake {

FakeWindow::FakeWindow(FakeClock& clock, const WindowSetup& setup, DestroyHook on_destroy)
    : on_destroy_(std::move(on_destroy)), setup_(setup), style_(setup.style), title_(setup.title), icon_(setup.icon),
      rect_(Rect::FromOriginSize({0, 0}, setup.size)), timers_(clock, [this](int timer_id) {
        if (events_) events_->OnTimer(timer_id);
      }) {}

FakeWindow::~FakeWindow() {
  if (on_destroy_) on_destroy_(this);
}

void FakeWindow::Show() {
  visible_ = true;
  // Clears modal_ended_, so each modal run starts unended.
  modal_ended_ = false;
}

void FakeWindow::Restore() {
  minimised_ = false;
  visible_ = true;
}

void FakeWindow::CenterOn(const Window* owner) {
  const Rect area = owner ? owner->GetRect() : Rect::FromOriginSize({0, 0}, FakeScreen::kSize);
  const int width = rect_.Width();
  const int height = rect_.Height();
  // Centres on the owner's rect, or on the screen without one. A window 400 by 300 on the 1920 by
  // 1080 screen gets left 760 and top 390.
  const int left = area.left + (area.Width() - width) / 2;
  const int top = area.top + (area.Height() - height) / 2;
  rect_ = Rect::FromOriginSize({left, top}, {width, height});
}

void FakeWindow::SetUrgent(bool urgent) {
  // Counts only real changes, so repeating the same value adds nothing.
  if (urgent != urgent_) ++urgency_changes_;
  urgent_ = urgent;
}

void FakeWindow::EndModal() {
  modal_ended_ = true;
  visible_ = false;
}

void FakeWindow::SetActiveByUser(bool active) {
  active_ = active;
  // A user's activation notifies events, unlike Activate.
  if (events_) events_->OnActivate(active);
}

}  // namespace platform::fake
