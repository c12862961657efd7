// The surface the annotation tools draw on: the capture window's client area, in screen pixels.
// The real one draws with antialiasing off, so every pixel rule of the tools stays exact; tests
// record the calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/colour.h"
#include "platform/types.h"

namespace quenta {

// Every pen, and the text, are red until the page picks a colour.
inline constexpr Colour kStartColour = Rgb(255, 0, 0);

// A solid pen; every stroke of a tool is drawn with one.
struct Pen {
  Colour colour = 0;
  int width = 1;
  friend bool operator==(const Pen&, const Pen&) = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // A line that leaves out its end point, so joined segments never paint a pixel twice.
  virtual void Line(const Pen& pen, platform::Point from, platform::Point to) = 0;
  // Hollow outlines whose outer bounds are 'bounds' (right and bottom exclusive).
  virtual void RectangleOutline(const Pen& pen, const platform::Rect& bounds) = 0;
  virtual void EllipseOutline(const Pen& pen, const platform::Rect& bounds) = 0;
  // One line of text in the screenshot font, top-left corner at 'at', on a transparent background.
  virtual void Text(platform::Point at, std::string_view line, Colour colour) = 0;

  // The window's pixels of 'area' now, and an image put back 1:1 with its top-left at 'at':
  // what the undo states and the work image are made of.
  virtual platform::Image ReadPixels(const platform::Rect& area) = 0;
  virtual void PaintImage(platform::Point at, const platform::Image& image) = 0;
};

}  // namespace quenta
