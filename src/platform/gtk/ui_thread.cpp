/*
 * GtkUiThread runs posted tasks on the GLib main loop and makes progress dialogs with the display
 * flag and resource folder it was given. ExitNow traces the exit, flushes every C stream, and ends
 * the process at once without running destructors or atexit handlers.
 */
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/progress_dialog.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

class GtkUiThread final : public UiThread {
 public:
  GtkUiThread(bool has_display, std::string resource_folder)
      : has_display_(has_display), resource_folder_(std::move(resource_folder)) {}

  std::unique_ptr<ProgressDialog> CreateProgressDialog(const ProgressDialogSetup& setup) override {
    return MakeProgressDialog(setup, has_display_, resource_folder_);
  }

  void Post(std::function<void()> task) override {
    // Each task is moved to the heap. GLib runs it once at an idle moment, and the destroy notify
    // then deletes it.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  [[noreturn]] void ExitProcess(int code) override { ExitNow(code); }

 private:
  bool has_display_;
  std::string resource_folder_;
};

}  // namespace

void ExitNow(int code) {
  Trace({"process", "exit", std::to_string(code)});
  std::fflush(nullptr);
  std::_Exit(code);
}

std::unique_ptr<UiThread> MakeUiThread(bool has_display, std::string resource_folder) {
  return std::make_unique<GtkUiThread>(has_display, std::move(resource_folder));
}

}  // namespace platform::gtk
