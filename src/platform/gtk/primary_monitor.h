// The monitor the client's windows belong to.
#pragma once

typedef struct _GdkDisplay GdkDisplay;
typedef struct _GdkMonitor GdkMonitor;

namespace platform::gtk {

// The primary monitor, or the first one when the desktop names none primary; null without any.
GdkMonitor* PrimaryMonitor(GdkDisplay* display);

}  // namespace platform::gtk
