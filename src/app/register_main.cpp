// quenta-register: the install step's registry tool. Records the installed program's path as the
// installation key's "exepath", which every start of the client checks; with --show, prints the
// recorded path, so that a setup can find the installation it replaces.
#include <cstdio>
#include <string>

#include "platform/gtk/gtk_platform.h"

namespace {

// The same buffer the client's installation check reads the value into.
constexpr std::size_t kMostPathBytes = 200;

int ShowInstalledPath(platform::Registry& registry) {
  const auto key = registry.Open(platform::kInstallationKey);
  const auto path = key ? key->ReadString("exepath", kMostPathBytes) : std::nullopt;
  if (!path) return 1;
  std::printf("%s\n", path->c_str());
  return 0;
}

int RecordInstalledPath(platform::Registry& registry, const std::string& program_path) {
  auto key = registry.Create(platform::kInstallationKey);
  if (!key || !key->WriteString("exepath", program_path)) {
    std::fprintf(stderr, "quenta-register: cannot write the installation key\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s INSTALLED_PROGRAM_PATH | --show\n", argv[0]);
    return 2;
  }
  const std::string argument = argv[1];
  auto backend = platform::gtk::GtkPlatform::Create(nullptr, nullptr);
  auto& registry = backend->platform().registry;
  return argument == "--show" ? ShowInstalledPath(registry) : RecordInstalledPath(registry, argument);
}
