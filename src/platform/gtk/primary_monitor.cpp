#include "platform/gtk/primary_monitor.h"

#include <gdk/gdk.h>

namespace platform::gtk {

GdkMonitor* PrimaryMonitor(GdkDisplay* display) {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace platform::gtk
