// An in-memory screenshot window. Images painted into it, filled areas and rectangle outlines
// change its pixels; every line, outline and text is recorded, as is everything else it was asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/overlay.h"

namespace platform::fake {

struct OverlayDrawing {
  enum class Kind { kLine, kRectangle, kEllipse, kText };
  Kind kind;
  RgbColour colour = 0;
  int width = 0;
  Rect rect;  // the line's two points as left/top and right/bottom; the outline's bounds; the text's corner
  std::string text;
  friend bool operator==(const OverlayDrawing&, const OverlayDrawing&) = default;
};

struct TextBoxState {
  bool visible = false;
  Rect rect;
  RgbColour colour = 0;
};

class FakeOverlay final : public Overlay {
 public:
  using DestroyHook = std::function<void(FakeOverlay*)>;

  FakeOverlay(Size size, DestroyHook on_destroy);
  ~FakeOverlay() override;

  void SetEvents(OverlayEvents* events) override { events_ = events; }
  Size ClientSize() const override { return {content_.width, content_.height}; }
  void Freeze(int shade_alpha) override;
  Image FrozenPixels() override { return frozen_; }
  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  bool IsVisible() const override { return visible_; }
  void SetCursor(OverlayCursor cursor) override { cursor_ = cursor; }

  using Overlay::PaintImage;
  void PaintImage(Point at, const Image& image, const Rect& part) override;
  void FillRect(RgbColour colour, const Rect& area) override;
  void Line(RgbColour colour, int width, Point from, Point to) override;
  void RectangleOutline(RgbColour colour, int width, const Rect& bounds) override;
  void EllipseOutline(RgbColour colour, int width, const Rect& bounds) override;
  void Text(Point at, std::string_view line, RgbColour colour) override;
  Image ReadPixels(const Rect& area) const override;

  void ShowTextBox(const Rect& rect, RgbColour text_colour) override;
  void MoveTextBox(const Rect& rect) override { text_box_.rect = rect; }
  void HideTextBox() override { text_box_.visible = false; }

  // Test side: the user's input arrives through these, as the real window would report it.
  OverlayEvents* events() const { return events_; }
  std::uint32_t Pixel(Point p) const { return content_.Row(p.y)[p.x]; }
  const Image& content() const { return content_; }
  OverlayCursor cursor() const { return cursor_; }
  // The alpha of the black the frozen picture shows under before any painting; 0 before Freeze.
  int frozen_shade() const { return frozen_shade_; }
  const TextBoxState& text_box() const { return text_box_; }
  const std::vector<OverlayDrawing>& drawings() const { return drawings_; }
  void ClearDrawings() { drawings_.clear(); }

 private:
  DestroyHook on_destroy_;
  OverlayEvents* events_ = nullptr;
  Image content_;
  Image frozen_;
  int frozen_shade_ = 0;
  bool visible_ = false;
  OverlayCursor cursor_ = OverlayCursor::kOwnArrow;
  TextBoxState text_box_;
  std::vector<OverlayDrawing> drawings_;
};

}  // namespace platform::fake
