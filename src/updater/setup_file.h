// The local setup file: it may only be a file directly in the program folder's "setUp/" folder.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace quenta::updater {

// Creates or empties the file at local_path for writing (and reading back, for its signature), held
// exclusively while it is written.
// Invalid when the path leaves setup_folder (another root, "..", a folder below it, a symbolic
// link on the way), when the folder does not exist (it is not created here), or when the file is
// in use or cannot be made.
platform::UniqueFd CreateSetupFile(const std::string& setup_folder, const std::string& local_path);

}  // namespace quenta::updater
