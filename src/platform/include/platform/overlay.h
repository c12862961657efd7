// The screenshot window: borderless, over everything on the primary monitor, drawn from an image
// of the monitor's size that the program paints into. Its client coordinates are the monitor's
// pixels. Nothing is antialiased, so every pixel the program asks for is the pixel shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "platform/window.h"

namespace platform {

// A colour with red in the lowest byte, then green, then blue (the client's colour values).
using RgbColour = std::uint32_t;

// The opaque image pixel (ARGB) of a colour.
constexpr std::uint32_t OpaquePixel(RgbColour colour) {
  return 0xff000000u | (colour & 0xffu) << 16 | (colour & 0xff00u) | (colour >> 16 & 0xffu);
}

enum class OverlayCursor {
  kOwnArrow,   // the program's arrow, cursor resource 176
  kSizeNwSe,
  kSizeNS,
  kSizeNeSw,
  kSizeWE,
  kMove,
  kCrossHair,
  kTextBeam,
};

// Every handler runs on the UI thread. Points are client points.
class OverlayEvents {
 public:
  virtual ~OverlayEvents() = default;

  virtual void OnMouseDown(MouseButton, Point) {}
  virtual void OnMouseUp(MouseButton, Point) {}
  // The second left press of a double click arrives as this instead of OnMouseDown; its release
  // is an ordinary OnMouseUp.
  virtual void OnDoubleClick(Point) {}
  virtual void OnMouseMove(Point) {}
  // Keys the text box does not take. Escape always arrives here, also while the box has the keyboard.
  virtual void OnKeyDown(unsigned /*key_symbol*/) {}
  // The text box's text changed (typing, pasting, the input method committing).
  virtual void OnTextChanged(const std::string& /*text*/) {}
};

class Overlay {
 public:
  virtual ~Overlay() = default;

  virtual void SetEvents(OverlayEvents* events) = 0;
  // The primary monitor's size, fixed when the window was made.
  virtual Size ClientSize() const = 0;

  // Keeps the monitor's picture as it is now, for as long as the window lives. Show() then shows it
  // at once under black of 'shade_alpha' (of 255), before the program has painted anything, so a
  // capture shows without waiting for the picture's pixels to reach the program.
  virtual void Freeze(int shade_alpha) = 0;
  // The frozen picture's pixels, undarkened; empty before Freeze.
  virtual Image FrozenPixels() = 0;

  // Shown over every other window of the monitor, with the pointer and the keyboard grabbed so
  // that Escape always arrives; Hide gives them back.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetCursor(OverlayCursor cursor) = 0;

  // Painting into the window's content; it shows at the next frame. Pixels outside the window
  // are dropped.
  // Copies 'part' of 'image' 1:1 so that its top-left corner lands at 'at'.
  virtual void PaintImage(Point at, const Image& image, const Rect& part) = 0;
  void PaintImage(Point at, const Image& image) { PaintImage(at, image, {0, 0, image.width, image.height}); }
  virtual void FillRect(RgbColour colour, const Rect& area) = 0;
  // A solid line 'width' pixels wide that leaves out its end point.
  virtual void Line(RgbColour colour, int width, Point from, Point to) = 0;
  // Hollow outlines whose outer bounds are 'bounds'.
  virtual void RectangleOutline(RgbColour colour, int width, const Rect& bounds) = 0;
  virtual void EllipseOutline(RgbColour colour, int width, const Rect& bounds) = 0;
  // One line of text in the screenshot font (10 points), top-left corner at 'at', no background.
  virtual void Text(Point at, std::string_view line, RgbColour colour) = 0;
  // The content's pixels inside 'area' (opaque; 0 where 'area' leaves the window).
  virtual Image ReadPixels(const Rect& area) const = 0;

  // The text box: a borderless multi-line text input over the content, in the screenshot font,
  // where Enter makes a new line and the input method works. Shown empty, with the keyboard.
  virtual void ShowTextBox(const Rect& rect, RgbColour text_colour) = 0;
  virtual void MoveTextBox(const Rect& rect) = 0;
  // Hidden; the keyboard goes back to the window.
  virtual void HideTextBox() = 0;
};

}  // namespace platform
