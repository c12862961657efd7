/*
 * Implements the fake screenshot window's drawing into an in-memory picture. Image painting,
 * filling and rectangle outlines write pixels into content_, whose size is fixed at construction.
 * Lines, ellipses and text are only appended to drawings_, and rectangle outlines are both
 * recorded and painted. Every pixel write and read is clipped to the picture, so coordinates
 * outside it are skipped. Freeze copies from the fake screen, whose picture depends only on the
 * area asked for.
 */
#include "platform/fake/overlay.h"

#include <algorithm>

#include "platform/fake/screen.h"

namespace platform::fake {

// Every pixel starts at 0xff000000. The count is computed in size_t: a 1920 by 1080 overlay gets
// 2,073,600 pixels.
FakeOverlay::FakeOverlay(Size size, DestroyHook on_destroy) : on_destroy_(std::move(on_destroy)) {
  content_.width = size.width;
  content_.height = size.height;
  content_.pixels.assign(static_cast<std::size_t>(size.width) * size.height, 0xff000000u);
}

FakeOverlay::~FakeOverlay() {
  // An empty hook is skipped. FakeUi's hook uses this call to clear its overlay pointer.
  if (on_destroy_) on_destroy_(this);
}

// The fake screen's picture, which never changes.
void FakeOverlay::Freeze(int shade_alpha) {
  frozen_ = FakeScreen().Grab({0, 0, content_.width, content_.height});
  frozen_shade_ = shade_alpha;
}

void FakeOverlay::PaintImage(Point at, const Image& image, const Rect& part) {
  // Source rows are clamped to both part and the image. Each row is shifted by at minus part's
  // corner: with at.y 10 and part.top 5, source row 5 lands on row 10. Target rows and columns
  // outside the overlay are skipped one by one.
  for (int y = std::max(part.top, 0); y < std::min(part.bottom, image.height); ++y) {
    const int target_y = at.y + y - part.top;
    if (target_y < 0 || target_y >= content_.height) continue;
    for (int x = std::max(part.left, 0); x < std::min(part.right, image.width); ++x) {
      const int target_x = at.x + x - part.left;
      if (target_x >= 0 && target_x < content_.width) content_.Row(target_y)[target_x] = image.Row(y)[x];
    }
  }
}

void FakeOverlay::FillRect(RgbColour colour, const Rect& area) {
  // The area is clamped to the overlay, so an empty, inverted or fully outside area changes
  // nothing.
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, content_.height); ++y) {
    for (int x = std::max(area.left, 0); x < std::min(area.right, content_.width); ++x) {
      content_.Row(y)[x] = OpaquePixel(colour);
    }
  }
}

void FakeOverlay::Line(RgbColour colour, int width, Point from, Point to) {
  // Only recorded, so no pixel changes.
  drawings_.push_back({OverlayDrawing::Kind::kLine, colour, width, {from.x, from.y, to.x, to.y}, {}});
}

// The pen lies inside the bounds.
void FakeOverlay::RectangleOutline(RgbColour colour, int width, const Rect& bounds) {
  // Painted as four bands width pixels deep inside bounds, with the corners painted twice. Bounds
  // {10,10,50,30} with width 2 give rows 10–11 and 28–29 and columns 10–11 and 48–49.
  drawings_.push_back({OverlayDrawing::Kind::kRectangle, colour, width, bounds, {}});
  const Rect& b = bounds;
  FillRect(colour, {b.left, b.top, b.right, b.top + width});
  FillRect(colour, {b.left, b.bottom - width, b.right, b.bottom});
  FillRect(colour, {b.left, b.top, b.left + width, b.bottom});
  FillRect(colour, {b.right - width, b.top, b.right, b.bottom});
}

void FakeOverlay::EllipseOutline(RgbColour colour, int width, const Rect& bounds) {
  drawings_.push_back({OverlayDrawing::Kind::kEllipse, colour, width, bounds, {}});
}

void FakeOverlay::Text(Point at, std::string_view line, RgbColour colour) {
  // The text's corner is stored as a zero-sized rect, with width 0.
  drawings_.push_back({OverlayDrawing::Kind::kText, colour, 0, {at.x, at.y, at.x, at.y}, std::string(line)});
}

Image FakeOverlay::ReadPixels(const Rect& area) const {
  Image image;
  // A negative width or height gives an empty image. Pixels outside the overlay read as 0, not as
  // the initial fill.
  image.width = std::max(area.Width(), 0);
  image.height = std::max(area.Height(), 0);
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0u);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Point p{area.left + x, area.top + y};
      if (p.x >= 0 && p.y >= 0 && p.x < content_.width && p.y < content_.height) image.Row(y)[x] = Pixel(p);
    }
  }
  return image;
}

void FakeOverlay::ShowTextBox(const Rect& rect, RgbColour text_colour) {
  // Sets all three fields. MoveTextBox and HideTextBox each change one and keep the others.
  text_box_ = {true, rect, text_colour};
}

}  // namespace platform::fake
