// Keeps what was placed on the clipboard.
#pragma once

#include <vector>

#include "platform/clipboard.h"

namespace platform::fake {

class FakeClipboard final : public Clipboard {
 public:
  bool Place(const std::vector<ClipboardFormat>& formats) override {
    if (refuse_) return false;
    formats_ = formats;
    return true;
  }

  const std::vector<ClipboardFormat>& formats() const { return formats_; }
  void Refuse() { refuse_ = true; }

 private:
  std::vector<ClipboardFormat> formats_;
  bool refuse_ = false;
};

}  // namespace platform::fake
