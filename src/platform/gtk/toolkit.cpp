#include "platform/gtk/toolkit.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>

namespace platform::gtk {

bool StartToolkit(int* argc, char*** argv) {
  gdk_set_allowed_backends("x11");
  return gtk_init_check(argc, argv);
}

std::string ResourceFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "res/";
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + "res/";
}

}  // namespace platform::gtk
