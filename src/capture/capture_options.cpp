#include "capture/capture_options.h"

namespace quenta {

void CaptureOptions::Set(std::string_view name, int value) {
  if (name == "hide") hide_main = value != 0;
  if (name == "menu") show_toolbar = value != 0;
}

}  // namespace quenta
