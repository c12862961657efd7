#include "platform/gtk/toolkit.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>

namespace platform::gtk {

bool StartToolkit(int* argc, char*** argv, bool with_gl) {
  gdk_set_allowed_backends("x11");
  // The toolkit reads the switch only while it starts; the programs started later do not inherit it.
  const bool switch_gl_off = !with_gl && !g_getenv("GDK_GL");
  if (switch_gl_off) g_setenv("GDK_GL", "disable", TRUE);
  const bool has_display = gtk_init_check(argc, argv);
  if (switch_gl_off) g_unsetenv("GDK_GL");
  return has_display;
}

std::string ResourceFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "res/";
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + "res/";
}

}  // namespace platform::gtk
