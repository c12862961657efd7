/*
 * Finds or makes the per-user folder that holds each instance's "<pid>.sock" socket, refusing it
 * with a trace when it fails IsPrivateFolder, and turns a folder and pid into that socket's path
 * and Unix address; PublishedPids reads the pids back from the socket names.
 */
#include "platform/gtk/bus_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/gtk/files.h"
#include "platform/gtk/pid_listing.h"
#include "platform/gtk/trace.h"

namespace platform::gtk::bus {

namespace {

// Shared by SocketPath and PublishedPids, so the listing finds exactly the names that are made.
constexpr std::string_view kSocketSuffix = ".sock";

std::optional<std::string> Refuse(const std::string& path) {
  Trace({"bus", "unsafe-folder", path});
  return std::nullopt;
}

}  // namespace

std::optional<std::string> OpenBusFolder() {
  std::string folder;
  if (const auto runtime = XdgFolder("XDG_RUNTIME_DIR")) {
    if (!IsPrivateFolder(*runtime)) return Refuse(*runtime);
    folder = *runtime + "/quenta-bus";
  } else {
    folder = "/tmp/quenta-bus-" + std::to_string(::getuid());
  }
  ::mkdir(folder.c_str(), 0700);
  // The mkdir result is ignored because the folder may already exist; this check is what decides,
  // so a folder that already exists but belongs to someone else is still refused.
  if (!IsPrivateFolder(folder)) return Refuse(folder);
  return folder;
}

std::string SocketPath(const std::string& folder, int pid) {
  return folder + '/' + std::to_string(pid) + std::string(kSocketSuffix);
}

std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  // A path as long as sun_path is refused too, so the zeroed address always keeps a terminating
  // NUL after the copied bytes.
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  return address;
}

std::vector<int> PublishedPids(const std::string& folder) { return ListPids(folder, kSocketSuffix); }

}  // namespace platform::gtk::bus
