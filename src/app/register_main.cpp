// quenta-register: the install step's registry writer. Records the installed program's path as the
// installation key's "exepath", which every start of the client checks.
#include <cstdio>
#include <string>

#include "platform/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s INSTALLED_PROGRAM_PATH\n", argv[0]);
    return 2;
  }
  const std::string program_path = argv[1];
  auto backend = platform::gtk::GtkPlatform::Create(nullptr, nullptr);
  auto key = backend->platform().registry.Create(platform::kInstallationKey);
  if (!key || !key->WriteString("exepath", program_path)) {
    std::fprintf(stderr, "quenta-register: cannot write the installation key\n");
    return 1;
  }
  return 0;
}
