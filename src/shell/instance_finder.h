// Finding the main windows of running instances of the program.
#pragma once

#include <string_view>
#include <vector>

#include "platform/instance_bus.h"
#include "platform/processes.h"

namespace quenta {

// The program file searched for among running processes.
inline constexpr std::string_view kProgramFileName = "Plovex_Quenta";

// The main window of the first running process (in process-id order) whose program file name
// equals name (ignoring case); null when there is no such process or it shows no main window yet
// (the calling process itself, during its start-up).
platform::WindowHandle FindRunningMainWindow(platform::Processes& processes, platform::InstanceBus& bus,
                                             std::string_view name);

// The main windows of every such process, in process-id order; the caller's own is among them.
std::vector<platform::WindowHandle> ListRunningMainWindows(platform::Processes& processes,
                                                           platform::InstanceBus& bus, std::string_view name);

}  // namespace quenta
