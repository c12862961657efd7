// What the capture window draws around the selection, as data: the frame, the size label, the
// handle blocks and the dimmed bands it copies to the screen. The window only carries it out.
#pragma once

#include <string>
#include <vector>

#include "core/colour.h"
#include "platform/types.h"

namespace quenta {

inline constexpr Colour kSelectionFrameColour = Rgb(0, 238, 238);  // frame and handles, 1 pixel pen
inline constexpr Colour kSizeLabelColour = Rgb(255, 250, 250);      // label text, transparent background

struct SelectionDrawing {
  // The frame as a closed polyline (first point repeated last), 2 pixels outside the selection.
  std::vector<platform::Point> frame;
  std::string label;
  platform::Point label_origin;  // top-left of the label; not kept on the screen
  std::vector<platform::Rect> handles;  // in handle order
  // The parts of the dimmed screen copied to the window: the bands around the selection, cut to the
  // screen, empty ones left out. Frame, label and handles show only where they fall into these.
  std::vector<platform::Rect> bands;
  // The selection's part on the screen, where the selection image is shown.
  platform::Rect inside;
};

// The most the size label takes in the screenshot font: "大小: 99999 x 99999" fits.
inline constexpr platform::Size kSizeLabelExtent{260, 24};

// "大小: %d x %d" with the selection's width and height.
std::string SizeLabel(platform::Rect selection);

// The drawing for a selection (either way round) on a screen of `screen` size. Without a selection
// (kNoSelection) only the whole dimmed screen is shown.
SelectionDrawing LayOutSelection(platform::Rect selection, platform::Size screen);

// Everything the drawing of a selection (either way round) can touch: frame, label, handles and
// the selection itself. A redraw needs to renew only this around the old and the new selection.
platform::Rect DrawingBounds(platform::Rect selection);

}  // namespace quenta
