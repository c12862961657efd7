#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/backends.h"
#include "platform/gtk/trace.h"

extern char** environ;

namespace platform::gtk {

namespace {

class GioShell final : public Shell {
 public:
  bool Open(std::string_view path_or_url) override {
    const std::string target(path_or_url);
    std::string uri = target;
    if (target.find("://") == std::string::npos) {
      gchar* file_uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
      if (!file_uri) {
        Trace({"shell", "open-failed", target});
        return false;
      }
      uri = file_uri;
      g_free(file_uri);
    }
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    Trace({"shell", opened ? "open" : "open-failed", target});
    g_clear_error(&error);
    return opened;
  }

  bool StartProgram(std::string_view program, const std::vector<std::string>& args) override {
    std::vector<std::string> words{std::string(program)};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    std::vector<std::string> traced{"program", started ? "start" : "start-failed"};
    traced.insert(traced.end(), words.begin(), words.end());
    Trace(traced);
    // The child outlives nothing of ours; a waiting thread reaps it so no zombie stays behind.
    if (started) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return started;
  }
};

}  // namespace

std::unique_ptr<Shell> MakeShell() { return std::make_unique<GioShell>(); }

}  // namespace platform::gtk
