// The factories of the real backend's services, one per file, assembled by gtk_platform.cpp.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform::gtk {

std::unique_ptr<Clock> MakeClock();
std::unique_ptr<Ui> MakeUi(bool has_display, std::string resource_folder);
// The part of the UI thread that needs no web view (ui_thread.cpp), also inside MakeUi's.
std::unique_ptr<UiThread> MakeUiThread(bool has_display, std::string resource_folder);
// Ends the process at once, traced, with its output flushed (ui_thread.cpp).
[[noreturn]] void ExitNow(int code);
// The screenshot window's widgets kept between captures, for every overlay the Ui makes.
class OverlaySpare;
std::shared_ptr<OverlaySpare> MakeOverlaySpare();
std::unique_ptr<Overlay> MakeOverlay(const std::string& resource_folder, std::shared_ptr<OverlaySpare> spare);
std::unique_ptr<Registry> MakeRegistry();
std::unique_ptr<Shell> MakeShell();
std::unique_ptr<Processes> MakeProcesses();
std::unique_ptr<InstanceBus> MakeInstanceBus(Ui& ui);
std::unique_ptr<Tray> MakeTray(std::string resource_folder);
std::unique_ptr<HotKey> MakeHotKey();
std::unique_ptr<Screen> MakeScreen();
std::unique_ptr<Clipboard> MakeClipboard();
std::unique_ptr<Sound> MakeSound(std::string resource_folder);
std::unique_ptr<Http> MakeHttp();
std::unique_ptr<Keyring> MakeKeyring();

}  // namespace platform::gtk
