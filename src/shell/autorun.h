// Start at log-on: the Run entry that names this program with the log-on argument.
#pragma once

#include <string>

#include "net/client_util.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace quenta {

inline constexpr const char* kRunValueName = "Plovex_Quenta";

// The entry's text: the program path, case kept, then " \"//autorun/?boot=1\"".
std::string AutorunCommand(const std::string& program_path);

// Whether the Run entry starts this program; a Run key that cannot be opened is logged.
bool ReadAutorun(platform::Registry& registry, CClientUtil& util, const std::string& program_path);

// Turns the entry on or off; returns the new flag, which follows the user's choice even when the
// key could not be written (the message box says so).
bool ToggleAutorun(bool autorun, platform::Registry& registry, platform::Ui& ui, const platform::Window* owner,
                   const std::string& program_path);

}  // namespace quenta
