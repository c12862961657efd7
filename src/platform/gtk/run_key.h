// The Run key as XDG autostart entries: value <name> is the Exec= line of
// <autostart folder>/<name>.desktop, kept byte for byte.
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"

namespace platform::gtk {

// The key over the autostart folder, made when missing; nullptr when the folder cannot exist.
std::unique_ptr<RegistryKey> OpenRunKey(std::string autostart_folder);

}  // namespace platform::gtk
