// The notification-area icon with its tip and popup menu.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform {

// What the icon shows: one of the program's icons, or an icon file (a sender's own picture).
struct TrayImage {
  TrayImage(ResourceId icon = kNoIcon) : resource(icon) {}  // NOLINT: most images are the program's
  static TrayImage FromFile(std::string path) {
    TrayImage image;
    image.file = std::move(path);
    return image;
  }

  ResourceId resource = kNoIcon;
  std::string file;  // shown instead of the resource when not empty
  friend bool operator==(const TrayImage&, const TrayImage&) = default;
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
  virtual bool Add(const TrayImage& image, std::string_view tip) = 0;
  virtual bool Modify(const TrayImage& image, std::string_view tip) = 0;
  // Whether the file can be shown as the icon.
  virtual bool LoadsAsIcon(const std::string& file) const = 0;
  virtual void Remove() = 0;
  // Opens the menu at a screen point; returns the chosen command, or 0 when none was chosen.
  virtual int PopupMenu(const std::vector<MenuItem>& items, Point at) = 0;
};

}  // namespace platform
