// Why not simply stay on top: an override-redirect window is mapped at the top of the stack, and a
// window manager only ever restacks the windows it manages. Measured under openbox (Xvfb, a tray
// panel, root children listed bottom to top with XQueryTree as `xwininfo -root -children` shows
// them): a keep-above popup shown after the overlay went below it. Restacking the overlay just below
// openbox's check window (_NET_SUPPORTING_WM_CHECK) did not help either: openbox keeps its own
// unmapped menus and dialogs between the managed frames and that window, and stacks a raised frame
// directly below them, so it still came out under the overlay. Directly above the highest window
// that shows on the screen is the place that works: the overlay covers everything visible (the
// panel's frame included), the popup raised later went above it, and a normal window of the program
// activated later stayed below. Without any window on the screen the overlay goes to the bottom,
// which is still below openbox's unmapped windows and so below any frame raised later. Without a
// window manager a window shown later is mapped on top anyway.
// The project's headers come before Xlib's, whose macros (Success, None, Bool) would rewrite names in them.
#include "platform/gtk/overlay_stacking.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <memory>

namespace platform::gtk {

namespace {

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

bool ShowsOnScreen(Display* display, Window window, int screen_width, int screen_height) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  // A window manager's check window is mapped, but far off the screen.
  return attributes.x + attributes.width > 0 && attributes.y + attributes.height > 0 &&
         attributes.x < screen_width && attributes.y < screen_height;
}

}  // namespace

void StackOverWhatIsShown(GdkWindow* window) {
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  GdkWindow* gdk_root = gdk_screen_get_root_window(gdk_window_get_screen(window));
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window self = GDK_WINDOW_XID(window);
  // Windows of other programs may go away while they are looked at.
  gdk_x11_display_error_trap_push(gdk_display);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, GDK_WINDOW_XID(gdk_root), &root, &parent, &children, &count)) {
    const std::unique_ptr<Window, XFreeDeleter> owned(children);
    Window highest_shown = 0;
    for (unsigned i = count; i-- > 0 && !highest_shown;) {
      if (children[i] != self &&
          ShowsOnScreen(display, children[i], gdk_window_get_width(gdk_root), gdk_window_get_height(gdk_root))) {
        highest_shown = children[i];
      }
    }
    if (highest_shown) {
      XWindowChanges changes{};
      changes.sibling = highest_shown;
      changes.stack_mode = Above;
      XConfigureWindow(display, self, CWSibling | CWStackMode, &changes);
    } else {
      XLowerWindow(display, self);
    }
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

}  // namespace platform::gtk
