// What a program made of one progress dialog needs from the desktop (the updater): no windows
// with web views, no tray, sound or keyring.
#pragma once

#include "platform/http.h"
#include "platform/shell.h"
#include "platform/ui_thread.h"

namespace platform {

struct DialogPlatform {
  UiThread& ui;
  Http& http;
  Shell& shell;
};

}  // namespace platform
