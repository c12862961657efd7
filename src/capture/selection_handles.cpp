#include "capture/selection_handles.h"

#include <algorithm>
#include <utility>

namespace quenta {
namespace {

// A handle's extent on one axis: [anchor + from, anchor + to), the anchor being the selection's
// near edge, its middle or its far edge.
enum class Anchor { kNear, kMiddle, kFar };
struct Span {
  Anchor anchor;
  int from;
  int to;
};
struct Area {
  Span x;
  Span y;
};

// Drawn blocks; the description of each block includes both ends, hence to = last + 1.
constexpr Area kBlocks[] = {
    {{Anchor::kNear, -4, 1}, {Anchor::kNear, -4, 1}},      // 1
    {{Anchor::kMiddle, -3, 2}, {Anchor::kNear, -3, 11}},   // 2: reaches well into the selection
    {{Anchor::kFar, 0, 5}, {Anchor::kNear, -3, 1}},        // 3
    {{Anchor::kFar, -3, 4}, {Anchor::kMiddle, -3, 2}},     // 4
    {{Anchor::kFar, 0, 5}, {Anchor::kFar, 0, 5}},          // 5
    {{Anchor::kMiddle, -3, 2}, {Anchor::kFar, -3, 2}},     // 6
    {{Anchor::kNear, -4, 1}, {Anchor::kFar, 0, 5}},        // 7
    {{Anchor::kNear, -3, 2}, {Anchor::kMiddle, -3, 2}},    // 8
};

// Grab areas, tried in this order. Handle 3's lies just right of the frame and below the top edge
// (rows T to T+2), not on its block; that is where the top-right corner has always been grabbed.
constexpr Area kGrabAreas[] = {
    {{Anchor::kNear, -4, 0}, {Anchor::kNear, -4, 0}},     // 1
    {{Anchor::kMiddle, -2, 2}, {Anchor::kNear, -4, 0}},   // 2
    {{Anchor::kFar, 0, 4}, {Anchor::kNear, 0, 3}},        // 3
    {{Anchor::kFar, 0, 3}, {Anchor::kMiddle, -2, 2}},     // 4
    {{Anchor::kFar, 0, 4}, {Anchor::kFar, 0, 4}},         // 5
    {{Anchor::kMiddle, -2, 2}, {Anchor::kFar, 0, 3}},     // 6
    {{Anchor::kNear, -4, 0}, {Anchor::kFar, 0, 4}},       // 7
    {{Anchor::kNear, -3, 0}, {Anchor::kMiddle, -2, 2}},   // 8
};

int AnchorValue(Anchor anchor, int near, int far) {
  switch (anchor) {
    case Anchor::kNear: return near;
    case Anchor::kMiddle: return (near + far) / 2;
    case Anchor::kFar: return far;
  }
  return near;
}

platform::Rect Place(const Area& area, platform::Rect s) {
  const int x = AnchorValue(area.x.anchor, s.left, s.right);
  const int y = AnchorValue(area.y.anchor, s.top, s.bottom);
  return {x + area.x.from, y + area.y.from, x + area.x.to, y + area.y.to};
}

// How a dragged handle changes one axis.
enum class Follow {
  kKeep,      // this axis is not the handle's
  kNearEdge,  // the pointer moves the near edge; the saved far edge stays
  kFarEdge,   // the pointer moves the far edge; the saved near edge stays
};
struct ResizeRule {
  Follow x;
  Follow y;
};
constexpr ResizeRule kResizeRules[] = {
    {Follow::kNearEdge, Follow::kNearEdge},  // 1
    {Follow::kKeep, Follow::kNearEdge},      // 2
    {Follow::kFarEdge, Follow::kNearEdge},   // 3
    {Follow::kFarEdge, Follow::kKeep},       // 4
    {Follow::kFarEdge, Follow::kFarEdge},    // 5
    {Follow::kKeep, Follow::kFarEdge},       // 6
    {Follow::kNearEdge, Follow::kFarEdge},   // 7
    {Follow::kNearEdge, Follow::kKeep},      // 8
};

std::pair<int, int> Edges(Follow follow, int pointer, int saved_near, int saved_far, int near, int far) {
  switch (follow) {
    case Follow::kKeep: return {near, far};
    case Follow::kNearEdge: return {pointer, saved_far};
    case Follow::kFarEdge: return {saved_near, pointer};
  }
  return {near, far};
}

int Index(SelectionHandle handle) { return static_cast<int>(handle) - 1; }

}  // namespace

platform::Rect Normalized(platform::Rect r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

platform::Rect HandleBlock(SelectionHandle handle, platform::Rect selection) {
  if (handle == SelectionHandle::kNone) return {};
  return Place(kBlocks[Index(handle)], selection);
}

SelectionHandle HitTestHandle(platform::Rect selection, platform::Point p) {
  for (SelectionHandle handle : kAllHandles) {
    if (Place(kGrabAreas[Index(handle)], selection).Contains(p)) return handle;
  }
  return SelectionHandle::kNone;
}

platform::Rect ResizedSelection(SelectionHandle handle, platform::Rect saved, platform::Rect current,
                                platform::Point p) {
  if (handle == SelectionHandle::kNone) return current;
  const ResizeRule& rule = kResizeRules[Index(handle)];
  const auto [left, right] = Edges(rule.x, p.x, saved.left, saved.right, current.left, current.right);
  const auto [top, bottom] = Edges(rule.y, p.y, saved.top, saved.bottom, current.top, current.bottom);
  return Normalized({left, top, right, bottom});
}

platform::Rect MovedSelection(platform::Rect saved, platform::Point origin, platform::Point p) {
  const int dx = p.x - origin.x;
  const int dy = p.y - origin.y;
  return {saved.left + dx, saved.top + dy, saved.right + dx, saved.bottom + dy};
}

}  // namespace quenta
