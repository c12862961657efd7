/*
 * GtkUi is the GTK form of Ui. Windows are made directly, while progress dialogs and posted tasks
 * go through a UiThread built at construction. Every overlay shares the one OverlaySpare made with
 * this object. A message box gets its owner's GtkWindow as parent when an owner is given, and
 * exiting goes through ExitNow.
 */
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/message_box.h"
#include "platform/gtk/window.h"

namespace platform::gtk {

namespace {

class GtkUi final : public Ui {
 public:
  GtkUi(bool has_display, std::string resource_folder)
      : has_display_(has_display), resource_folder_(std::move(resource_folder)), thread_(MakeUiThread(has_display, resource_folder_)) {}

  std::unique_ptr<Window> CreateWindow(const WindowSetup& setup) override {
    return std::make_unique<GtkWindowImpl>(setup, resource_folder_);
  }

  std::unique_ptr<Overlay> CreateOverlay() override { return MakeOverlay(resource_folder_, overlay_spare_); }

  std::unique_ptr<ProgressDialog> CreateProgressDialog(const ProgressDialogSetup& setup) override {
    return thread_->CreateProgressDialog(setup);
  }

  // The cast requires that every Window passed here was made by CreateWindow.
  void RunModal(Window& window) override { static_cast<GtkWindowImpl&>(window).RunModalLoop(); }

  void Post(std::function<void()> task) override { thread_->Post(std::move(task)); }

  void ShowMessageBox(const Window* owner, std::string_view text, std::string_view caption) override {
    GtkWindow* parent = owner ? GTK_WINDOW(static_cast<const GtkWindowImpl*>(owner)->widget()) : nullptr;
    RunMessageBox(parent, has_display_, text, caption);
  }

  [[noreturn]] void ExitProcess(int code) override { ExitNow(code); }

 private:
  bool has_display_;
  std::string resource_folder_;
  const std::unique_ptr<UiThread> thread_;
  const std::shared_ptr<OverlaySpare> overlay_spare_ = MakeOverlaySpare();
};

}  // namespace

std::unique_ptr<Ui> MakeUi(bool has_display, std::string resource_folder) {
  return std::make_unique<GtkUi>(has_display, std::move(resource_folder));
}

}  // namespace platform::gtk
