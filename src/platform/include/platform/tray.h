// The notification-area icon with its tip and popup menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

struct MenuItem {
  int command = 0;
  std::string text;
  bool checked = false;
};

class TrayEvents {
 public:
  virtual ~TrayEvents() = default;
  virtual void OnTrayMouseMove() {}
  virtual void OnTrayLeftUp() {}
  virtual void OnTrayRightUp() {}
  // The tray host came back (it restarted); the icon must be added again.
  virtual void OnTrayHostRestarted() {}
};

class Tray {
 public:
  virtual ~Tray() = default;

  virtual void SetEvents(TrayEvents* events) = 0;
  // kNoIcon shows an empty image. Each returns false when the tray host refused the change.
  virtual bool Add(ResourceId icon, std::string_view tip) = 0;
  virtual bool Modify(ResourceId icon, std::string_view tip) = 0;
  virtual void Remove() = 0;
  // Opens the menu at a screen point; returns the chosen command, or 0 when none was chosen.
  virtual int PopupMenu(const std::vector<MenuItem>& items, Point at) = 0;
};

}  // namespace platform
