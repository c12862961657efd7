// Where the screenshot window stands among the other windows of the desktop.
#pragma once

typedef struct _GdkWindow GdkWindow;

namespace platform::gtk {

// Puts the mapped override-redirect 'window' directly above the highest other window that shows
// on the screen, or at the bottom of the stack when none does. It then covers everything on the
// screen, panels included, and a window the window manager raises later, such as the program's own
// topmost popup menu over a selection, comes above it.
void StackOverWhatIsShown(GdkWindow* window);

}  // namespace platform::gtk
