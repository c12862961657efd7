// The start-up check that the running program is the installed one.
#pragma once

#include <string>

#include "platform/registry.h"
#include "platform/ui.h"

namespace quenta {

// The caption of the client's message boxes: the program file name without extension.
inline constexpr const char* kApplicationName = "Plovex_Quenta";

// True when the installation key's "exepath" names this program (ignoring case and doubled
// separators). Otherwise shows the reason in a message box and returns false: the process ends.
bool CheckInstallation(platform::Registry& registry, platform::Ui& ui, const std::string& program_path);

}  // namespace quenta
