// Plovex_Quenta: the desktop client.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/client_app.h"
#include "net/client_util.h"
#include "platform/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  // A screenshot holds pictures of the whole screen, megabytes each, only while it runs. With a fixed
  // threshold every such block is mapped on its own and goes back to the system when freed; the
  // allocator's own rising threshold would keep them in the heap for good after the first capture.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  auto backend = platform::gtk::GtkPlatform::Create(&argc, &argv);
  if (!backend->has_display()) {
    std::fprintf(stderr, "Plovex_Quenta: cannot open the display (is DISPLAY set?)\n");
    return 1;
  }
  platform::Platform& platform = backend->platform();
  quenta::theUtil.Bind(platform.clock, platform.http);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return quenta::CClientApp(platform, quenta::theUtil).Run(arguments);
}
