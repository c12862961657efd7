/*
 * Finds a shown top-level window on the default X display by its _NET_WM_NAME and asks it to close
 * with a WM_DELETE_WINDOW client message, over a connection of its own. A second connection is
 * kept open for a HeldDisplay's lifetime.
 */
#include "updater/x11_client.h"

#include <X11/Xlib.h>

#include <memory>

namespace updater_test {

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

bool RequestClose(const std::string& name) {
  // The deleter closes the connection on every return below, the early false ones included.
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  Display* d = display.get();
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Only the root's direct children are searched, so nested windows are never matched.
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  Window target = 0;
  for (unsigned i = 0; i < count && !target; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    // Reads at most 1024 32-bit units (4096 bytes) of UTF8_STRING, leaving the property in place;
    // Xlib ends the returned data with a zero byte, which the string comparison relies on.
    if (XGetWindowProperty(d, children[i], net_wm_name, 0, 1024, False, utf8, &type, &format, &items, &after,
                           &value) == Success && value) {
      if (name == reinterpret_cast<const char*>(value)) target = children[i];
      XFree(value);
    }
  }
  if (children) XFree(children);
  if (!target) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, target, False, NoEventMask, &event);
  // Pushes the queued event to the server before the connection closes.
  XFlush(d);
  return true;
}

HeldDisplay::HeldDisplay() : display_(XOpenDisplay(nullptr)) {}

HeldDisplay::~HeldDisplay() {
  if (display_) XCloseDisplay(display_);
}

}  // namespace updater_test
