#include "shell/instance_finder.h"

#include "core/text.h"

namespace quenta {

platform::WindowHandle FindRunningMainWindow(platform::Processes& processes, platform::InstanceBus& bus,
                                             std::string_view name) {
  for (const auto& process : processes.Snapshot()) {
    if (EqualsIgnoreAsciiCase(process.executable_name, name)) return bus.MainWindowOf(process.pid);
  }
  return {};
}

std::vector<platform::WindowHandle> ListRunningMainWindows(platform::Processes& processes,
                                                           platform::InstanceBus& bus, std::string_view name) {
  std::vector<platform::WindowHandle> windows;
  for (const auto& process : processes.Snapshot()) {
    if (!EqualsIgnoreAsciiCase(process.executable_name, name)) continue;
    if (const auto window = bus.MainWindowOf(process.pid)) windows.push_back(window);
  }
  return windows;
}

}  // namespace quenta
