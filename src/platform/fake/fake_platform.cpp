#include "platform/fake/fake_platform.h"

namespace platform::fake {

FakePlatform::FakePlatform(FakeWorld& world_in, int pid, std::string executable_path, std::string executable_name)
    : world(world_in),
      ui(clock),
      processes(world_in.processes, pid, std::move(executable_path)),
      bus(world_in.bus, pid),
      hot_key(world_in.hot_key, pid),
      pid_(pid),
      platform_{clock, ui, world_in.registry, shell, processes, bus, tray, hot_key, screen, clipboard, sound, http,
                keyring} {
  world.processes.Start(pid, std::move(executable_name));
}

FakePlatform::~FakePlatform() { world.processes.End(pid_); }

}  // namespace platform::fake
