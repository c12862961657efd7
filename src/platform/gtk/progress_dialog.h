// The progress dialog of the real backend: a GtkWindow with a fixed layout of a label, a
// GtkProgressBar and a button (no web view, so a program made of it needs no WebKit).
#pragma once

#include <memory>
#include <string>

#include "platform/progress_dialog.h"

namespace platform::gtk {

std::unique_ptr<ProgressDialog> MakeProgressDialog(const ProgressDialogSetup& setup, bool has_display,
                                                   const std::string& resource_folder);

}  // namespace platform::gtk
