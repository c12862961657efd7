#include "platform/gtk/gtk_platform.h"

#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/toolkit.h"

namespace platform::gtk {

namespace {

class RealPlatform final : public GtkPlatform {
 public:
  explicit RealPlatform(bool has_display)
      : has_display_(has_display),
        resources_(ResourceFolder()),
        clock_(MakeClock()),
        ui_(MakeUi(has_display, resources_)),
        registry_(MakeRegistry()),
        shell_(MakeShell()),
        processes_(MakeProcesses()),
        bus_(MakeInstanceBus(*ui_)),
        tray_(MakeTray(resources_)),
        hot_key_(MakeHotKey()),
        screen_(MakeScreen()),
        clipboard_(MakeClipboard()),
        sound_(MakeSound(resources_)),
        http_(MakeHttp()),
        keyring_(MakeKeyring()),
        platform_{*clock_, *ui_,     *registry_,  *shell_, *processes_, *bus_,    *tray_,
                  *hot_key_, *screen_, *clipboard_, *sound_, *http_,      *keyring_} {}

  Platform& platform() override { return platform_; }
  bool has_display() const override { return has_display_; }

 private:
  bool has_display_;
  std::string resources_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Ui> ui_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<Processes> processes_;
  std::unique_ptr<InstanceBus> bus_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<HotKey> hot_key_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<Keyring> keyring_;
  Platform platform_;
};

}  // namespace

std::unique_ptr<GtkPlatform> GtkPlatform::Create(int* argc, char*** argv) {
  return std::make_unique<RealPlatform>(StartToolkit(argc, argv));
}

}  // namespace platform::gtk
