#include "capture/selection_drawing.h"

#include <cstdio>

#include "capture/selection_handles.h"

namespace quenta {
namespace {

constexpr int kFrameGap = 2;     // the frame stands this far outside the selection
constexpr int kLabelRaise = 20;  // the label's top above the selection's top

platform::Rect Clipped(platform::Rect r, platform::Size screen) {
  return r.Intersection({0, 0, screen.width, screen.height});
}

void AddBand(std::vector<platform::Rect>& bands, platform::Rect band, platform::Size screen) {
  const platform::Rect on_screen = Clipped(band, screen);
  if (!on_screen.IsEmpty()) bands.push_back(on_screen);
}

}  // namespace

std::string SizeLabel(platform::Rect selection) {
  const platform::Rect s = Normalized(selection);
  char text[64];
  std::snprintf(text, sizeof text, "大小: %d x %d", s.Width(), s.Height());
  return text;
}

SelectionDrawing LayOutSelection(platform::Rect selection, platform::Size screen) {
  SelectionDrawing drawing;
  const platform::Rect whole{0, 0, screen.width, screen.height};
  if (selection == kNoSelection) {
    AddBand(drawing.bands, whole, screen);
    return drawing;
  }
  const platform::Rect s = Normalized(selection);
  const int l = s.left - kFrameGap;
  const int t = s.top - kFrameGap;
  const int r = s.right + kFrameGap - 1;
  const int b = s.bottom + kFrameGap - 1;
  drawing.frame = {{l, t}, {l, b}, {r, b}, {r, t}, {l, t}};
  drawing.label = SizeLabel(s);
  drawing.label_origin = {s.left, s.top - kLabelRaise};
  for (SelectionHandle handle : kAllHandles) drawing.handles.push_back(HandleBlock(handle, s));
  // A selection moved partly off the screen would give bands of negative size; they are cut to
  // the screen instead.
  AddBand(drawing.bands, {0, 0, screen.width, s.top}, screen);
  AddBand(drawing.bands, {0, s.top, s.left, s.bottom}, screen);
  AddBand(drawing.bands, {s.right, s.top, screen.width, s.bottom}, screen);
  AddBand(drawing.bands, {0, s.bottom, screen.width, screen.height}, screen);
  drawing.inside = Clipped(s, screen);
  if (drawing.inside.IsEmpty()) drawing.inside = {};
  return drawing;
}

platform::Rect DrawingBounds(platform::Rect selection) {
  const platform::Rect s = Normalized(selection);
  // The frame stands outside the selection; the label reaches above and maybe right of it.
  platform::Rect bounds =
      platform::Rect{s.left - kFrameGap, s.top - kFrameGap, s.right + kFrameGap, s.bottom + kFrameGap}.Union(
          platform::Rect::FromOriginSize({s.left, s.top - kLabelRaise}, kSizeLabelExtent));
  for (SelectionHandle handle : kAllHandles) bounds = bounds.Union(HandleBlock(handle, s));
  return bounds;
}

}  // namespace quenta
