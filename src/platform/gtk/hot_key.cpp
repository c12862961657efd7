// Global hot keys as passive key grabs on the X root window.
// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/backends.h"
#include "platform/gtk/trace.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform::gtk {

namespace {

// The server matches a grab against every modifier bit, so each NumLock and CapsLock state needs
// its own grab or the chord stops working while either lock is on.
constexpr std::array<unsigned, 4> kLockStates{0, Mod2Mask, LockMask, Mod2Mask | LockMask};
constexpr unsigned kChordModifiers = ShiftMask | ControlMask | Mod1Mask;

struct KeyGrab {
  unsigned keycode = 0;
  unsigned modifiers = 0;
  friend auto operator<=>(const KeyGrab&, const KeyGrab&) = default;
};

// The server lets one client grab the same chord twice; the hot keys the client was written for
// do not, so this process keeps its own account of the chords it holds.
std::set<KeyGrab>& ChordsHeldByThisProcess() {
  static std::set<KeyGrab> held;
  return held;
}

std::string Describe(const KeyChord& chord) {
  std::string text;
  if (chord.ctrl) text += "ctrl+";
  if (chord.alt) text += "alt+";
  if (chord.shift) text += "shift+";
  return text + chord.letter;
}

class X11HotKey final : public HotKey {
 public:
  explicit X11HotKey(GdkDisplay* display) : display_(display) {
    if (display_) gdk_window_add_filter(gdk_get_default_root_window(), OnRootEvent, this);
  }

  ~X11HotKey() override {
    while (!registrations_.empty()) Unregister(registrations_.begin()->first);
    if (display_) gdk_window_remove_filter(gdk_get_default_root_window(), OnRootEvent, this);
  }

  bool Register(int id, KeyChord chord, std::function<void(int id)> on_pressed) override {
    const std::optional<KeyGrab> grab = GrabFor(chord);
    const bool taken = grab && !registrations_.contains(id) && !ChordsHeldByThisProcess().contains(*grab) &&
                       GrabAllLockStates(*grab);
    Trace({"hotkey", "register", taken ? "ok" : "held", Describe(chord)});
    if (!taken) return false;
    ChordsHeldByThisProcess().insert(*grab);
    registrations_[id] = {*grab, std::move(on_pressed)};
    return true;
  }

  void Unregister(int id) override {
    const auto it = registrations_.find(id);
    if (it == registrations_.end()) return;
    UngrabAllLockStates(it->second.grab);
    ChordsHeldByThisProcess().erase(it->second.grab);
    registrations_.erase(it);
    Trace({"hotkey", "unregister", std::to_string(id)});
  }

 private:
  struct Registration {
    KeyGrab grab;
    std::function<void(int)> on_pressed;
  };

  std::optional<KeyGrab> GrabFor(const KeyChord& chord) const {
    if (!display_ || chord.letter < 'a' || chord.letter > 'z') return std::nullopt;
    // The keysyms of the Latin letters are their ASCII codes.
    const unsigned keycode = XKeysymToKeycode(XDisplay(), static_cast<KeySym>(chord.letter));
    if (keycode == 0) return std::nullopt;
    unsigned modifiers = 0;
    if (chord.alt) modifiers |= Mod1Mask;
    if (chord.ctrl) modifiers |= ControlMask;
    if (chord.shift) modifiers |= ShiftMask;
    return KeyGrab{keycode, modifiers};
  }

  // GDK's error trap is the temporary error handler plus XSync: it tells whether the server refused
  // a grab (BadAccess: another client holds it) without replacing GDK's own handler.
  bool GrabAllLockStates(const KeyGrab& grab) {
    gdk_x11_display_error_trap_push(display_);
    for (const unsigned lock : kLockStates) {
      XGrabKey(XDisplay(), static_cast<int>(grab.keycode), grab.modifiers | lock, RootXid(), False, GrabModeAsync,
               GrabModeAsync);
    }
    if (gdk_x11_display_error_trap_pop(display_) == 0) return true;
    // Some lock states may have been granted before one was refused: give them back.
    UngrabAllLockStates(grab);
    return false;
  }

  // Synchronous, so the chord is free for another program the moment this returns.
  void UngrabAllLockStates(const KeyGrab& grab) {
    gdk_x11_display_error_trap_push(display_);
    for (const unsigned lock : kLockStates) {
      XUngrabKey(XDisplay(), static_cast<int>(grab.keycode), grab.modifiers | lock, RootXid());
    }
    XSync(XDisplay(), False);
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  static GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer self) {
    const auto* event = static_cast<const XEvent*>(native);
    if (event->type != KeyPress) return GDK_FILTER_CONTINUE;
    auto* hot_key = static_cast<X11HotKey*>(self);
    const KeyGrab pressed{event->xkey.keycode, event->xkey.state & kChordModifiers};
    for (const auto& [id, registration] : hot_key->registrations_) {
      if (registration.grab != pressed) continue;
      Trace({"hotkey", "pressed", std::to_string(id)});
      // The press made the passive grab active: until the key is released the keyboard is this
      // program's, and no window of it can grab the keyboard for itself. A window shown on the key
      // (the screenshot window) must have the very next key, Escape say, so the grab ends here.
      XUngrabKeyboard(event->xkey.display, CurrentTime);
      // A copy: the handler may unregister the key, which destroys the registration.
      const std::function<void(int)> on_pressed = registration.on_pressed;
      const int pressed_id = id;
      if (on_pressed) on_pressed(pressed_id);
      return GDK_FILTER_REMOVE;
    }
    return GDK_FILTER_CONTINUE;
  }

  Display* XDisplay() const { return GDK_DISPLAY_XDISPLAY(display_); }
  ::Window RootXid() const { return DefaultRootWindow(XDisplay()); }

  GdkDisplay* display_;  // null without an X display: nothing can be registered
  std::map<int, Registration> registrations_;
};

}  // namespace

std::unique_ptr<HotKey> MakeHotKey() {
  GdkDisplay* display = gdk_display_get_default();
  return std::make_unique<X11HotKey>(display && GDK_IS_X11_DISPLAY(display) ? display : nullptr);
}

}  // namespace platform::gtk
