// What the text tool's box holds and where it is: the window shows the edit control at rect()
// while entering() and hands every change of its text to TextChanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "capture/canvas.h"
#include "platform/types.h"

namespace quenta {

// The text's lines, split at line feeds; the carriage return in front of a line feed is dropped.
std::vector<std::string_view> TextLines(std::string_view text);

// How many character cells a line takes: East Asian wide characters take two, as they did in the
// double-byte code page the box's sizes were made for.
int TextColumns(std::string_view line);

// The box's corner, and the first line's, for a press at 'press': a little above and left of the
// pointer, so the typed text starts where the user clicked.
inline platform::Point TextCorner(platform::Point press) { return {press.x - 5, press.y - 8}; }

class TextBox {
 public:
  static constexpr int kLineHeight = 20;
  static constexpr int kColumnWidth = 12;

  // The colour of the box's text and of the text drawn from it. It belongs to the process, not to
  // a capture: a colour chosen once stays for every later text.
  Colour colour() const { return colour_; }
  void set_colour(Colour colour) { colour_ = colour; }

  const std::string& text() const { return text_; }
  const platform::Rect& rect() const { return rect_; }
  bool entering() const { return entering_; }

  // A press with the text tool: an empty box at TextCorner(press), keeping its size.
  void Begin(platform::Point press);
  // The box grows by a line's height per line and a cell's width per character of its longest
  // line, but only while it stays inside 'selection'; it never narrows while text is entered.
  void TextChanged(std::string text, const platform::Rect& selection);
  // Ends the entry: the box is hidden and back to its empty size; the text stays for drawing.
  void Reset();

 private:
  void ResizeIfInside(const platform::Rect& candidate, const platform::Rect& selection);

  Colour colour_ = kStartColour;
  std::string text_;
  platform::Rect rect_{0, 0, kColumnWidth * 2, kLineHeight};
  int longest_line_ = 0;
  bool entering_ = false;
};

}  // namespace quenta
