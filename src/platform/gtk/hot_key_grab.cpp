#include "platform/gtk/hot_key_grab.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace platform::gtk {

// Only a grab of this connection's is ended; without one this does nothing.
void EndHotKeyGrab(GdkDisplay* display) { XUngrabKeyboard(GDK_DISPLAY_XDISPLAY(display), CurrentTime); }

}  // namespace platform::gtk
