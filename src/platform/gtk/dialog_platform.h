// The real backend of a program made of one progress dialog: GTK without WebKit, libcurl, and
// process start, so that such a program links none of the client's heavier libraries.
#pragma once

#include <memory>

#include "platform/dialog_platform.h"
#include "platform/processes.h"

namespace platform::gtk {

class GtkDialogPlatform {
 public:
  // Starts the toolkit when a display can be opened; without one no dialog can be made and
  // message boxes go to standard error.
  static std::unique_ptr<GtkDialogPlatform> Create(int* argc, char*** argv);
  virtual ~GtkDialogPlatform() = default;

  virtual DialogPlatform& platform() = 0;
  virtual Processes& processes() = 0;
  virtual bool has_display() const = 0;
};

}  // namespace platform::gtk
