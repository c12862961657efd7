// A pressed hot key leaves the keyboard grabbed by this program until the key is released, and
// nothing else of the program can grab it meanwhile.
#pragma once

typedef struct _GdkDisplay GdkDisplay;

namespace platform::gtk {

// Ends that grab at once, so that a window that must have every key (the screenshot window, shown
// on the hot key) can take the keyboard before a key pressed right after the hot key goes elsewhere.
void EndHotKeyGrab(GdkDisplay* display);

}  // namespace platform::gtk
