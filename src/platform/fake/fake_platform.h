// The fake backend in one piece. A FakeWorld holds what instances share (processes, the bus, the
// hot key); each FakePlatform is one instance of the program in that world.
#pragma once

#include <string>

#include "platform/fake/clipboard.h"
#include "platform/fake/clock.h"
#include "platform/fake/hot_key.h"
#include "platform/fake/http.h"
#include "platform/fake/instance_bus.h"
#include "platform/fake/keyring.h"
#include "platform/fake/processes.h"
#include "platform/fake/registry.h"
#include "platform/fake/screen.h"
#include "platform/fake/shell.h"
#include "platform/fake/sound.h"
#include "platform/fake/tray.h"
#include "platform/fake/ui.h"
#include "platform/platform.h"

namespace platform::fake {

struct FakeWorld {
  FakeProcessTable processes;
  FakeBusHub bus;
  FakeHotKeyHub hot_key;
  FakeRegistry registry;  // the user's registry, shared by the user's instances
};

class FakePlatform {
 public:
  FakePlatform(FakeWorld& world, int pid, std::string executable_path,
               std::string executable_name = "Plovex_Quenta");
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  Platform& platform() { return platform_; }

  FakeWorld& world;
  FakeClock clock;
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  FakeInstanceBus bus;
  FakeTray tray;
  FakeHotKey hot_key;
  FakeScreen screen;
  FakeClipboard clipboard;
  FakeSound sound;
  FakeHttp http;
  FakeKeyring keyring;

 private:
  int pid_;
  Platform platform_;
};

}  // namespace platform::fake
