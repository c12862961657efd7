// Everything the program's code needs from the desktop, in one bundle handed to it at start.
#pragma once

#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/hot_key.h"
#include "platform/http.h"
#include "platform/instance_bus.h"
#include "platform/keyring.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/tray.h"
#include "platform/types.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace platform {

struct Platform {
  Clock& clock;
  Ui& ui;
  Registry& registry;
  Shell& shell;
  Processes& processes;
  InstanceBus& bus;
  Tray& tray;
  HotKey& hot_key;
  Screen& screen;
  Clipboard& clipboard;
  Sound& sound;
  Http& http;
  Keyring& keyring;
};

}  // namespace platform
