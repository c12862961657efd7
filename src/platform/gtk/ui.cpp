#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/trace.h"
#include "platform/gtk/window.h"

namespace platform::gtk {

namespace {

class GtkUi final : public Ui {
 public:
  GtkUi(bool has_display, std::string resource_folder)
      : has_display_(has_display), resource_folder_(std::move(resource_folder)) {}

  std::unique_ptr<Window> CreateWindow(const WindowSetup& setup) override {
    return std::make_unique<GtkWindowImpl>(setup, resource_folder_);
  }

  std::unique_ptr<Overlay> CreateOverlay() override { return MakeOverlay(resource_folder_, overlay_spare_); }

  void RunModal(Window& window) override { static_cast<GtkWindowImpl&>(window).RunModalLoop(); }

  void Post(std::function<void()> task) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  void ShowMessageBox(const Window* owner, std::string_view text, std::string_view caption) override {
    const std::string message(text);
    const std::string title(caption);
    Trace({"messagebox", title, message});
    if (!has_display_) {
      std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
      return;
    }
    GtkWindow* parent = owner ? GTK_WINDOW(static_cast<const GtkWindowImpl*>(owner)->widget()) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                               message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    Trace({"messagebox", "dismissed", title});
  }

  [[noreturn]] void ExitProcess(int code) override {
    Trace({"process", "exit", std::to_string(code)});
    std::fflush(nullptr);
    std::_Exit(code);
  }

 private:
  bool has_display_;
  std::string resource_folder_;
  const std::shared_ptr<OverlaySpare> overlay_spare_ = MakeOverlaySpare();
};

}  // namespace

std::unique_ptr<Ui> MakeUi(bool has_display, std::string resource_folder) {
  return std::make_unique<GtkUi>(has_display, std::move(resource_folder));
}

}  // namespace platform::gtk
