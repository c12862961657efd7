// The screenshot settings the main page sets with CB_CutSet.
#pragma once

#include <string_view>

namespace quenta {

struct CaptureOptions {
  bool hide_main = false;    // "hide": hide the main window before a capture the page starts
  bool show_toolbar = true;  // "menu": show the screenshot menu beside the selection

  // Other names are not settings and change nothing.
  void Set(std::string_view name, int value);
};

}  // namespace quenta
