// A top-level window. Windows are created by Ui::CreateWindow and live on the UI thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

class Browser;

struct WindowStyle {
  bool caption = true;        // title bar with the window manager's buttons
  bool resizable = false;     // sizing frame
  bool maximise_box = false;
  bool minimise_box = true;
  bool taskbar = true;        // listed in the taskbar
};

struct WindowSetup {
  std::string title;
  Size size;                  // outer size in pixels
  WindowStyle style;
  ResourceId icon = kNoIcon;
  bool popup = false;         // a borderless popup (no caption, no frame, not in the taskbar)
  // Commands offered from a menu button in the title bar; none when empty.
  std::vector<MenuItem> title_menu;
};

enum class MouseButton { kLeft, kRight, kMiddle };

// Key symbols (the X keysym values) the client tests for.
inline constexpr unsigned kKeyEscape = 0xFF1B;

// What a window reports to its owner. Every handler runs on the UI thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  virtual void OnTimer(int /*timer_id*/) {}
  // The caption's close button or the window manager's close; the owner decides what happens.
  virtual void OnCloseRequest() {}
  // The user minimised the window (through the window manager).
  virtual void OnMinimised() {}
  virtual void OnActivate(bool /*active*/) {}
  virtual void OnResize(Size /*client*/) {}
  // Returns true when the key was handled and must not reach the window's content.
  virtual bool OnKeyDown(unsigned /*key_symbol*/, bool /*ctrl*/, bool /*alt*/) { return false; }
  virtual void OnMouseDown(MouseButton, Point /*client*/) {}
  virtual void OnMouseUp(MouseButton, Point /*client*/) {}
  virtual void OnDoubleClick(Point /*client*/) {}
  virtual void OnMouseMove(Point /*client*/) {}
  virtual void OnMouseWheel(int /*delta*/) {}
  // A command of the title bar's menu was chosen.
  virtual void OnMenuCommand(int /*command*/) {}
};

class Window {
 public:
  virtual ~Window() = default;

  virtual void SetEvents(WindowEvents* events) = 0;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Minimise() = 0;
  virtual void Restore() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsMinimised() const = 0;

  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;

  virtual void SetTitle(std::string_view title) = 0;
  virtual std::string Title() const = 0;
  virtual void SetStyle(const WindowStyle& style) = 0;
  virtual void SetIcon(ResourceId icon) = 0;

  // Outer rectangle in screen pixels.
  virtual Rect GetRect() const = 0;
  virtual void SetRect(const Rect& rect) = 0;
  virtual Size ClientSize() const = 0;
  virtual void SetMinimumSize(Size size) = 0;
  // Centres on the owner window, or on the screen when there is none.
  virtual void CenterOn(const Window* owner) = 0;

  virtual void SetTopmost(bool topmost) = 0;
  virtual void Activate() = 0;
  virtual bool IsActive() const = 0;
  // Asks the user's attention the way the desktop does it (the urgency hint); false clears it.
  virtual void SetUrgent(bool urgent) = 0;

  // Per-window timers by id: setting an id again restarts it with the new period.
  virtual void SetTimer(int timer_id, int period_ms) = 0;
  virtual void KillTimer(int timer_id) = 0;

  // The one web view of this window, created on first use and filling the client area.
  virtual Browser& GetBrowser() = 0;

  // Ends a modal run of this window (Ui::RunModal returns); the window is hidden.
  virtual void EndModal() = 0;
};

}  // namespace platform
