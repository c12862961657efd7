/*
 * Assembles the dialog program's backend. Create starts the toolkit and passes whether a display
 * opened to RealDialogPlatform. That class makes the UI thread, HTTP, shell and process services
 * and binds the first three into one DialogPlatform.
 */
#include "platform/gtk/dialog_platform.h"

#include "platform/gtk/backends.h"
#include "platform/gtk/toolkit.h"

namespace platform::gtk {

namespace {

class RealDialogPlatform final : public GtkDialogPlatform {
 public:
  // Members are built in declaration order, so ui_, http_ and shell_ exist before platform_ takes
  // references to them; reordering the fields would break that.
  explicit RealDialogPlatform(bool has_display)
      : has_display_(has_display),
        ui_(MakeUiThread(has_display, ResourceFolder())),
        http_(MakeHttp()),
        shell_(MakeShell()),
        processes_(MakeProcesses()),
        platform_{*ui_, *http_, *shell_} {}

  DialogPlatform& platform() override { return platform_; }
  Processes& processes() override { return *processes_; }
  bool has_display() const override { return has_display_; }

 private:
  bool has_display_;
  std::unique_ptr<UiThread> ui_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<Processes> processes_;
  DialogPlatform platform_;
};

}  // namespace

std::unique_ptr<GtkDialogPlatform> GtkDialogPlatform::Create(int* argc, char*** argv) {
  // The dialog draws without GL, so the toolkit starts without it.
  return std::make_unique<RealDialogPlatform>(StartToolkit(argc, argv, /*with_gl=*/false));
}

}  // namespace platform::gtk
