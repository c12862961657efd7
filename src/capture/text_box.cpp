#include "capture/text_box.h"

#include <algorithm>

namespace quenta {
namespace {

// Code points shown two cells wide: Hangul Jamo, the CJK blocks, Hangul syllables, compatibility
// ideographs and forms, full-width forms, and the supplementary ideographic planes.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      return lines;
    }
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
}

int TextColumns(std::string_view line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    columns += IsWide(c) ? 2 : 1;
    i += length;
  }
  return columns;
}

void TextBox::Begin(platform::Point press) {
  text_.clear();
  rect_ = platform::Rect::FromOriginSize(TextCorner(press), {rect_.Width(), rect_.Height()});
  entering_ = true;
}

void TextBox::TextChanged(std::string text, const platform::Rect& selection) {
  text_ = std::move(text);
  const std::vector<std::string_view> lines = TextLines(text_);
  const int line_count = static_cast<int>(lines.size());
  ResizeIfInside({rect_.left, rect_.top, rect_.right, rect_.top + kLineHeight * (line_count + 1)},
                 selection);

  int longest = 0;
  for (const std::string_view line : lines) longest = std::max(longest, TextColumns(line));
  if (longest > longest_line_) {
    ResizeIfInside({rect_.left, rect_.top, rect_.left + kColumnWidth * (longest + 2), rect_.bottom},
                   selection);
    longest_line_ = longest;  // also when the box could not widen: it is not tried again
  }
}

void TextBox::Reset() {
  rect_ = platform::Rect::FromOriginSize(rect_.Origin(), {kColumnWidth * 2, kLineHeight});
  longest_line_ = 0;
  entering_ = false;
}

// The box may take 'candidate' when its bottom-right corner lies inside the selection. For a box
// that grows one line or one character at a time this is the point one step beyond the box; a
// paste of many lines at once is measured by where it would end, not by the next step.
void TextBox::ResizeIfInside(const platform::Rect& candidate, const platform::Rect& selection) {
  if (selection.Contains({candidate.right, candidate.bottom})) rect_ = candidate;
}

}  // namespace quenta
