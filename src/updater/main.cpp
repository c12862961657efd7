// update: downloads the setup file of a new client version with a progress bar, then runs it.
#include <cstdio>
#include <string>
#include <vector>

#include "core/folders.h"
#include "platform/gtk/dialog_platform.h"
#include "updater/update_app.h"

int main(int argc, char** argv) {
  auto backend = platform::gtk::GtkDialogPlatform::Create(&argc, &argv);
  if (!backend->has_display()) {
    std::fprintf(stderr, "update: cannot open the display (is DISPLAY set?)\n");
    return 1;
  }
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto folders = quenta::ClientFolders::ForProgram(backend->processes().CurrentExecutablePath());
  quenta::updater::RunUpdater(backend->platform(), arguments, folders.program);
}
