// The real backend: GTK 3, WebKitGTK, X11, libcanberra, libcurl, libsecret.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform::gtk {

class GtkPlatform {
 public:
  // Initialises GTK when a display can be opened; without one, windows cannot be made and message
  // boxes go to standard error. Resources (icons, sounds) come from the "res/" folder beside the
  // running program.
  static std::unique_ptr<GtkPlatform> Create(int* argc, char*** argv);
  virtual ~GtkPlatform() = default;

  virtual Platform& platform() = 0;
  virtual bool has_display() const = 0;
};

}  // namespace platform::gtk
