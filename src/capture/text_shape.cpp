#include "capture/text_shape.h"

#include <vector>

namespace quenta {

void CTextShape::Draw(platform::Point from, platform::Point /*to*/) {
  const std::vector<std::string_view> lines = TextLines(box_.text());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty line draws nothing but keeps its place, so the lines stand as they were typed.
    if (lines[i].empty()) continue;
    const platform::Point corner = TextCorner(from);
    canvas().Text({corner.x, corner.y + TextBox::kLineHeight * static_cast<int>(i)}, lines[i], box_.colour());
  }
}

}  // namespace quenta
