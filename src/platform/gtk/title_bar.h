// A title bar with a menu button, for windows that offer commands from their caption: the desktop's
// window manager has no menu of the window that a program can add to.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::gtk {

// The header bar (owned by the window it is set on) with the window's buttons and a menu button
// whose items call on_command.
GtkWidget* NewTitleBar(const std::string& title, const std::vector<MenuItem>& items,
                       std::function<void(int command)> on_command);

}  // namespace platform::gtk
