#include "shell/popup_geometry.h"

namespace quenta {
namespace {

constexpr int kMessageBoxWidth = 202;
constexpr int kMessageBoxBaseHeight = 64;
constexpr int kMessageRowHeight = 26;
constexpr int kVisitorWidth = 243;
constexpr int kVisitorBaseHeight = 70;
constexpr int kVisitorRowHeight = 25;
constexpr platform::Size kImageViewMenuSize{280, 50};
constexpr platform::Point kImageViewMenuOffset{-140, -60};

}  // namespace

platform::Rect MessageBoxPopupRect(int rows, int screen_width, int work_area_bottom) {
  const int height = kMessageBoxBaseHeight + kMessageRowHeight * rows;
  return CornerRect(screen_width, work_area_bottom, {kMessageBoxWidth, height});
}

platform::Rect VisitorPopupRect(int rows, int screen_width, int work_area_bottom) {
  const int height = kVisitorBaseHeight + kVisitorRowHeight * rows;
  return CornerRect(screen_width, work_area_bottom, {kVisitorWidth, height});
}

platform::Rect ImageViewMenuRect(platform::Point viewer_bottom_centre) {
  return platform::Rect::FromOriginSize(
      {viewer_bottom_centre.x + kImageViewMenuOffset.x, viewer_bottom_centre.y + kImageViewMenuOffset.y},
      kImageViewMenuSize);
}

platform::Rect CornerRect(int right, int bottom, platform::Size size) {
  return platform::Rect::FromOriginSize({right - size.width, bottom - size.height}, size);
}

}  // namespace quenta
