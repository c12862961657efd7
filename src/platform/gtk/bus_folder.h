// The folder where every publishing instance keeps its socket, "<pid>.sock".
#pragma once

#include <sys/un.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::gtk::bus {

// $XDG_RUNTIME_DIR/quenta-bus (or /tmp/quenta-bus-<uid>), made when missing. Nothing, traced, when
// it (or the runtime folder it is in) is not a real folder that only this user may use: a socket
// there could be swapped by someone else.
std::optional<std::string> OpenBusFolder();

std::string SocketPath(const std::string& folder, int pid);
// The address of the socket at path; nothing when the path is too long for an address.
std::optional<sockaddr_un> SocketAddress(const std::string& path);

// The pids of the sockets in the folder, in pid order.
std::vector<int> PublishedPids(const std::string& folder);

}  // namespace platform::gtk::bus
