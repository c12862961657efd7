#include "capture/drawing_tools.h"

#include "capture/arrow_shape.h"
#include "capture/text_shape.h"
#include "capture/tool_shapes.h"

namespace quenta {
namespace {

std::unique_ptr<CCaptureShape> MakeShape(int type, int width, Canvas& canvas,
                                         const platform::Rect& selection, const TextBox& box) {
  switch (type) {
    case kRectangleTool: return std::make_unique<CRectShape>(canvas, width);
    case kEllipseTool: return std::make_unique<CEllipseShape>(canvas, 1);
    case kPenTool: return std::make_unique<CPenShape>(canvas, 7);
    case kArrowTool: return std::make_unique<CArrowShape>(canvas, 1, selection);
    case kTextTool: return std::make_unique<CTextShape>(canvas, 1, box);
    default: return nullptr;
  }
}

}  // namespace

bool DrawingTools::SelectTool(int type, int width, Canvas& canvas, const platform::Rect& selection) {
  if (type == tool_) return false;
  drawing_mode_ = true;
  shape_ = MakeShape(type, width, canvas, selection, text_box_);
  tool_ = type;
  return true;
}

void DrawingTools::SetPen(Colour colour, int width) {
  if (tool_ == kTextTool) text_box_.set_colour(colour);
  if (shape_) shape_->SetPen(colour, width);
}

void DrawingTools::Clear() {
  text_box_.Reset();
  shape_.reset();
  tool_ = kNoTool;
  drawing_mode_ = false;
}

}  // namespace quenta
