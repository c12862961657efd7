// An in-memory window: its state is what tests assert; timers run on the fake clock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/fake/browser.h"
#include "platform/fake/clock.h"
#include "platform/fake/timer_set.h"
#include "platform/window.h"

namespace platform::fake {

// Most setters only store a value. Show, Restore, EndModal and SetUrgent also change related
// state, and SetActiveByUser also reports to events.
class FakeWindow final : public Window {
 public:
  using DestroyHook = std::function<void(FakeWindow*)>;

  // Without a hook, destruction tells no one.
  FakeWindow(FakeClock& clock, const WindowSetup& setup, DestroyHook on_destroy = {});
  ~FakeWindow() override;

  void SetEvents(WindowEvents* events) override { events_ = events; }
  void Show() override;
  void Hide() override { visible_ = false; }
  // Minimising leaves the visible flag as it is; Restore clears it and makes the window visible.
  void Minimise() override { minimised_ = true; }
  void Restore() override;
  bool IsVisible() const override { return visible_; }
  bool IsMinimised() const override { return minimised_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsEnabled() const override { return enabled_; }
  void SetTitle(std::string_view title) override { title_ = title; }
  std::string Title() const override { return title_; }
  void SetStyle(const WindowStyle& style) override { style_ = style; }
  void SetIcon(ResourceId icon) override { icon_ = icon; }
  Rect GetRect() const override { return rect_; }
  void SetRect(const Rect& rect) override { rect_ = rect; }
  // The client size is the whole rect, with no frame taken off.
  Size ClientSize() const override { return {rect_.Width(), rect_.Height()}; }
  void SetMinimumSize(Size size) override { minimum_size_ = size; }
  void CenterOn(const Window* owner) override;
  void SetTopmost(bool topmost) override { topmost_ = topmost; }
  // Sets active without calling OnActivate.
  void Activate() override { active_ = true; }
  bool IsActive() const override { return active_; }
  void SetUrgent(bool urgent) override;
  void SetTimer(int timer_id, int period_ms) override { timers_.Set(timer_id, period_ms); }
  void KillTimer(int timer_id) override { timers_.Kill(timer_id); }
  Browser& GetBrowser() override { return browser_; }
  void EndModal() override;

  // Test side.
  const WindowSetup& setup() const { return setup_; }
  const WindowStyle& style() const { return style_; }
  ResourceId icon() const { return icon_; }
  bool topmost() const { return topmost_; }
  bool urgent() const { return urgent_; }
  int urgency_changes() const { return urgency_changes_; }
  Size minimum_size() const { return minimum_size_; }
  bool modal_ended() const { return modal_ended_; }
  bool HasTimer(int timer_id) const { return timers_.Has(timer_id); }
  // The same object GetBrowser returns, with the fake's own test calls.
  FakeBrowser& browser() { return browser_; }
  WindowEvents* events() const { return events_; }
  void SetActiveByUser(bool active);

 private:
  DestroyHook on_destroy_;
  // The construction setup unchanged. style_, title_ and icon_ start from it but change on their
  // own.
  WindowSetup setup_;
  WindowStyle style_;
  WindowEvents* events_ = nullptr;
  std::string title_;
  ResourceId icon_;
  Rect rect_;
  Size minimum_size_;
  bool visible_ = false;
  bool minimised_ = false;
  bool enabled_ = true;
  bool topmost_ = false;
  bool active_ = false;
  bool urgent_ = false;
  int urgency_changes_ = 0;
  bool modal_ended_ = false;
  // Its destructor stops this window's clock timers, so no tick arrives after the window is gone.
  FakeTimerSet timers_;
  FakeBrowser browser_;
};

}  // namespace platform::fake
