// The modal message box of every window and dialog of the real backend.
#pragma once

#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace platform::gtk {

// An OK box over parent (none: over the whole program) that returns when the user dismissed it.
// Without a display the text goes to standard error.
void RunMessageBox(GtkWindow* parent, bool has_display, std::string_view text, std::string_view caption);

}  // namespace platform::gtk
