// Placing named formats on the clipboard.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ClipboardFormat {
  std::string name;   // e.g. "HTML Format", "text/html"
  std::string bytes;  // exactly these bytes
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content with these formats; false when the clipboard could not be taken.
  virtual bool Place(const std::vector<ClipboardFormat>& formats) = 0;
};

}  // namespace platform
