#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/backends.h"
#include "platform/gtk/files.h"
#include "platform/gtk/pid_listing.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

// The program file a /proc/<pid>/exe link names. A file replaced while its program runs (an
// update) is still named by its path, without the kernel's " (deleted)" mark.
std::optional<std::string> ProgramPath(const std::string& exe_link) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(exe_link.c_str(), target, sizeof target);
  if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) return std::nullopt;
  std::string path(target, static_cast<std::size_t>(length));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

// The program file's name; for processes whose link we may not read (other users'), the name the
// kernel keeps for it. Nothing when the process has gone meanwhile.
std::optional<std::string> ExecutableName(int pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  if (const auto path = ProgramPath(folder + "/exe")) return path->substr(path->rfind('/') + 1);
  auto comm = ReadFileIfPresent(folder + "/comm");
  if (!comm || comm->empty()) return std::nullopt;
  if (comm->back() == '\n') comm->pop_back();
  return comm;
}

// The DISPLAY value in a process's environment, empty without one; nothing when it cannot be read
// (another user's process).
std::optional<std::string> DisplayOf(int pid) {
  const auto environment = ReadFileIfPresent("/proc/" + std::to_string(pid) + "/environ");
  if (!environment) return std::nullopt;
  constexpr std::string_view kDisplay = "DISPLAY=";
  for (std::string_view rest = *environment; !rest.empty();) {
    const std::size_t end = rest.find('\0');
    const std::string_view variable = rest.substr(0, end);
    if (variable.starts_with(kDisplay)) return std::string(variable.substr(kDisplay.size()));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return std::string();
}

// A program of another desktop (another display of the same user) has no window here to find, and
// must not be taken for the instance that has: only processes of this desktop are listed. Where
// the environment cannot be read, the process is listed as it always was.
bool OnThisDesktop(int pid, const char* our_display) {
  if (!our_display) return true;
  const auto display = DisplayOf(pid);
  return !display || *display == our_display;
}

class ProcFsProcesses final : public Processes {
 public:
  std::vector<ProcessEntry> Snapshot() override {
    const char* const our_display = std::getenv("DISPLAY");
    std::vector<ProcessEntry> entries;
    for (const int pid : ListPids("/proc", "")) {
      auto name = ExecutableName(pid);
      if (name && OnThisDesktop(pid, our_display)) entries.push_back({pid, std::move(*name)});
    }
    Trace({"processes", "snapshot", std::to_string(entries.size())});
    return entries;
  }

  int CurrentPid() const override { return static_cast<int>(::getpid()); }

  std::string CurrentExecutablePath() const override { return ProgramPath("/proc/self/exe").value_or(std::string()); }
};

}  // namespace

std::unique_ptr<Processes> MakeProcesses() { return std::make_unique<ProcFsProcesses>(); }

}  // namespace platform::gtk
