// Another program on the display for the hot key tests: tries to register Alt+<letter>, says
// "held" or "refused", and keeps the key until its input ends.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/gtk/gtk_platform.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).size() != 1) {
    std::fprintf(stderr, "usage: %s <letter>\n", argv[0]);
    return 2;
  }
  const char letter = argv[1][0];
  const auto backend = platform::gtk::GtkPlatform::Create(&argc, &argv);
  if (!backend->has_display()) return 1;
  platform::HotKey& hot_key = backend->platform().hot_key;
  const bool held = hot_key.Register(1, {.alt = true, .letter = letter}, [](int) {});
  std::cout << (held ? "held" : "refused") << std::endl;
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  hot_key.Unregister(1);
  return 0;
}
