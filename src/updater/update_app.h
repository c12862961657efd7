// The updater from its command line to its end: "update ADDRESS LOCAL_PATH", read by position.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog_platform.h"

namespace quenta::updater {

// Every way out ends the process with exit code 0, through the platform. program_folder is the running
// program's folder with a trailing '/'; arguments are those after the program's name.
void RunUpdater(platform::DialogPlatform& platform, const std::vector<std::string>& arguments,
                const std::string& program_folder);

}  // namespace quenta::updater
