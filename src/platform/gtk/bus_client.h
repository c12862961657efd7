// The calling side of the bus: one request to another instance, and its reply.
#pragma once

#include <optional>
#include <string>

#include "platform/gtk/bus_wire.h"

namespace platform::gtk::bus {

// The payload of the "ok" reply of the instance running as pid, from its socket in folder.
// Nothing when there is no such instance, the socket is served by another process or another
// user, or the instance failed or did not answer in time. The socket of a process that has died
// is removed on the way.
std::optional<std::string> CallInstance(const std::string& folder, int pid, const Request& request);

}  // namespace platform::gtk::bus
