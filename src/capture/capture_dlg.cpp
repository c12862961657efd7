#include "capture/capture_dlg.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "capture/frozen_screen.h"
#include "capture/page_calls.h"
#include "capture/selection_drawing.h"
#include "capture/selection_toolbar.h"

namespace quenta {
namespace {

// With the page's hide setting the main window goes first; this long lets the windows it covered
// paint themselves before the screen is frozen.
constexpr int kHideMainWaitMs = 200;

platform::OverlayCursor OverlayCursorOf(CaptureCursor cursor) {
  switch (cursor) {
    case CaptureCursor::kSizeNwSe: return platform::OverlayCursor::kSizeNwSe;
    case CaptureCursor::kSizeNS: return platform::OverlayCursor::kSizeNS;
    case CaptureCursor::kSizeNeSw: return platform::OverlayCursor::kSizeNeSw;
    case CaptureCursor::kSizeWE: return platform::OverlayCursor::kSizeWE;
    case CaptureCursor::kTextBeam: return platform::OverlayCursor::kTextBeam;
    case CaptureCursor::kCrossHair: return platform::OverlayCursor::kCrossHair;
    case CaptureCursor::kMove: return platform::OverlayCursor::kMove;
    case CaptureCursor::kDefault:
    case CaptureCursor::kOwnArrow: break;
  }
  return platform::OverlayCursor::kOwnArrow;
}

// A popup of the capture goes above the capture window: placed while hidden, then shown.
void ShowPopupAt(CWebPopupDlg& popup, const platform::Rect& rect) {
  if (!popup.created()) return;
  popup.Hide();
  popup.window().SetRect(rect);
  popup.window().SetTopmost(true);
  popup.Show();
}

}  // namespace

CCaptureDlg::CCaptureDlg(platform::Platform& platform, CWebPopupDlg& toolbar, CWebPopupDlg& pen_bar,
                         std::function<void()> hide_main)
    : platform_(platform), toolbar_(toolbar), pen_bar_(pen_bar), hide_main_(std::move(hide_main)) {}

CCaptureDlg::~CCaptureDlg() {
  canvas_.Attach(nullptr);
  if (window_) window_->SetEvents(nullptr);
}

void CCaptureDlg::StartCapture(bool from_hot_key) {
  const CaptureSteps steps = selection_.Start(from_hot_key, !upload_address_.empty());
  if (steps.empty()) return;
  // A start is refused while a capture runs, so no window is left from an earlier one.
  window_ = platform_.ui.CreateOverlay();
  if (!window_) {
    selection_.Quit();
    return;
  }
  window_->SetEvents(this);
  canvas_.Attach(window_.get());
  Run(steps, {});
}

void CCaptureDlg::Act(std::string_view action) {
  if (action == "ok") {
    OnDoubleClick({200, 300});
  } else if (action == "quit") {
    Run(selection_.Quit(), {});
  } else if (action == "undo" && window_) {
    annotation_.Undo(Normalized(selection_.rect()), work_);
  }
}

void CCaptureDlg::Draw(int tool, Colour colour, int value) {
  if (!window_) return;  // the pages' tools mean nothing between captures
  const platform::Rect selection = Normalized(selection_.rect());
  switch (ClassifyDrawCall(tool)) {
    case DrawCall::kSelectTool: {
      const bool chosen = annotation_.SelectTool(tool, value, selection, work_);
      ShowTextBoxAsModel();
      if (!chosen) return;
      selection_.EnterDrawingMode(tool == kTextTool);
      pen_bar_.RunScript(InitDrawPathScript(tool));
      break;
    }
    case DrawCall::kSetPen: annotation_.SetPen(colour, value); break;
    case DrawCall::kShowPenBar: ShowPopupAt(pen_bar_, PenBarRect(selection, annotation_.tools().tool())); break;
    case DrawCall::kHidePenBar: pen_bar_.Hide(); break;
    case DrawCall::kNone: break;
  }
}

bool CCaptureDlg::TranslateKey(unsigned key_symbol) {
  if (key_symbol != platform::kKeyEscape) return false;
  OnKeyDown(key_symbol);
  return true;
}

void CCaptureDlg::OnMouseDown(platform::MouseButton button, platform::Point p) {
  if (button != platform::MouseButton::kLeft || !window_) return;
  if (annotation_.text_box().entering()) {
    // This press only ends the text.
    annotation_.Press(p, false, Normalized(selection_.rect()), work_);
    ShowTextBoxAsModel();
    return;
  }
  Run(selection_.LeftDown(p), p);
}

void CCaptureDlg::OnMouseUp(platform::MouseButton button, platform::Point p) {
  if (button == platform::MouseButton::kLeft) Run(selection_.LeftUp(), p);
  if (button == platform::MouseButton::kRight) Run(selection_.RightUp(), p);
  ChooseCursor();
}

void CCaptureDlg::OnDoubleClick(platform::Point p) { Run(selection_.Finish(), p); }

void CCaptureDlg::OnMouseMove(platform::Point p) {
  Run(selection_.MouseMove(p), p);
  ChooseCursor();
}

void CCaptureDlg::OnKeyDown(unsigned key_symbol) {
  Run(selection_.KeyDown(key_symbol == platform::kKeyEscape ? CaptureKey::kEscape : CaptureKey::kOther), {});
}

void CCaptureDlg::OnTextChanged(const std::string& text) {
  annotation_.TextChanged(text, Normalized(selection_.rect()));
  ShowTextBoxAsModel();
}

void CCaptureDlg::Run(const CaptureSteps& steps, platform::Point p) {
  for (const CaptureStep step : steps) {
    if (!window_ && step != CaptureStep::kQuitCapture) return;  // the capture ended on the way
    const platform::Rect selection = Normalized(selection_.rect());
    switch (step) {
      // Windows the program shows later, the screenshot menu popups among them, still come above
      // the capture window: the backend stacks it under whatever the window manager raises.
      case CaptureStep::kLeaveTopmost: break;
      case CaptureStep::kHideMainWindow:
        if (hide_main_) hide_main_();
        platform_.clock.Sleep(kHideMainWaitMs);
        break;
      case CaptureStep::kGrabScreen: window_->Freeze(kDarkeningAlpha); break;
      case CaptureStep::kShowWindow:
        // The window shows the darkened screen as it maps, so the live screen never flashes; the
        // program's own painting of it follows, and everything after draws over that.
        window_->Show();
        frozen_ = window_->FrozenPixels();
        Run(selection_.EraseBackground(), p);
        ChooseCursor();
        break;
      case CaptureStep::kFreeze: PaintDimmedScreen(); break;
      case CaptureStep::kDrawSelection: DrawSelection(); break;
      case CaptureStep::kHideToolbar: toolbar_.Hide(); break;
      case CaptureStep::kShowToolbar: ShowToolbar(); break;
      case CaptureStep::kDrawingPress:
        annotation_.Press(p, true, selection, work_);
        ShowTextBoxAsModel();
        break;
      case CaptureStep::kDrawingMove: annotation_.Move(p, selection, work_); break;
      case CaptureStep::kDrawingRelease:
        annotation_.Release(selection_.sel_state() == SelState::kSelected, selection, work_);
        break;
      case CaptureStep::kClearSelection: ClearSelection(); break;
      case CaptureStep::kQuitCapture: QuitCapture(); break;
      // Unmapping the window makes the X server expose what it covered; every program repaints it.
      case CaptureStep::kRepaintDesktop: break;
      case CaptureStep::kFinishCapture: Finish(); break;
    }
  }
}

void CCaptureDlg::PaintDimmedScreen() {
  PaintDimmed(platform::Rect::FromOriginSize({0, 0}, window_->ClientSize()));
  drawn_ = {};
}

// The darkened screen is made as it is painted, a strip at a time: no second picture of the whole
// screen is made or kept, and each strip is still in the cache when it is copied.
void CCaptureDlg::PaintDimmed(const platform::Rect& area) {
  constexpr int kStripRows = 64;
  for (int top = area.top; top < area.bottom; top += kStripRows) {
    const platform::Rect strip{area.left, top, area.right, std::min(top + kStripRows, area.bottom)};
    DarkenInto(frozen_, strip, dimmed_strip_);
    window_->PaintImage(strip.Origin(), dimmed_strip_);
  }
}

// Only what the old and the new drawing cover is renewed: the dimmed screen around the selection,
// then frame, label and handles, then the selection's own picture over whatever fell inside it.
void CCaptureDlg::DrawSelection() {
  const platform::Rect rect = selection_.rect();
  const SelectionDrawing drawing = LayOutSelection(rect, window_->ClientSize());
  const platform::Rect now = DrawingBounds(rect);
  const platform::Rect renew = drawn_.Union(now);
  for (const platform::Rect& band : drawing.bands) {
    const platform::Rect part = band.Intersection(renew);
    if (!part.IsEmpty()) PaintDimmed(part);
  }
  for (std::size_t i = 1; i < drawing.frame.size(); ++i) {
    window_->Line(kSelectionFrameColour, 1, drawing.frame[i - 1], drawing.frame[i]);
  }
  window_->Text(drawing.label_origin, drawing.label, kSizeLabelColour);
  for (const platform::Rect& block : drawing.handles) window_->FillRect(kSelectionFrameColour, block);
  drawn_ = now;
  PaintSelectionImage();
}

// Until a tool is chosen the selection shows the undarkened frozen screen; after, the marked-up
// work image, which is only painted.
void CCaptureDlg::PaintSelectionImage() {
  const platform::Rect selection = Normalized(selection_.rect());
  if (!selection_.drawing_mode()) work_ = CutOut(frozen_, selection);
  window_->PaintImage(selection.Origin(), work_);
}

void CCaptureDlg::ShowToolbar() {
  ShowPopupAt(toolbar_, CaptureToolbarRect(selection_.rect(), window_->ClientSize().height));
}

void CCaptureDlg::EndDrawing() {
  annotation_.End();
  ShowTextBoxAsModel();
  toolbar_.Hide();
  pen_bar_.Hide();
}

void CCaptureDlg::ClearSelection() {
  EndDrawing();
  // So the menu shows no tool as chosen.
  toolbar_.Refresh();
  work_ = {};
  PaintDimmedScreen();
}

void CCaptureDlg::QuitCapture() {
  EndDrawing();
  toolbar_.Refresh();
  if (!window_) return;
  // The screen's pictures live only as long as the capture.
  frozen_ = {};
  work_ = {};
  dimmed_strip_ = {};
  canvas_.Attach(nullptr);
  window_->SetEvents(nullptr);
  window_->Hide();
  // The window goes once the event that ended the capture has been handled: it may be that
  // event's own window.
  platform_.ui.Post([gone = std::shared_ptr<platform::Overlay>(std::move(window_))] {});
  text_box_shown_ = false;
}

void CCaptureDlg::Finish() {
  CapturedPicture result{work_, selection_.from_hot_key()};
  if (output_) output_(std::move(result));
  Run(selection_.Quit(), {});
}

void CCaptureDlg::ShowTextBoxAsModel() {
  if (!window_) return;
  const TextBox& box = annotation_.text_box();
  if (box.entering() && !text_box_shown_) {
    window_->ShowTextBox(box.rect(), box.colour());
  } else if (box.entering() && box.rect() != text_box_rect_) {
    window_->MoveTextBox(box.rect());
  } else if (!box.entering() && text_box_shown_) {
    window_->HideTextBox();
  }
  text_box_shown_ = box.entering();
  text_box_rect_ = box.rect();
}

void CCaptureDlg::ChooseCursor() {
  if (window_) window_->SetCursor(OverlayCursorOf(selection_.Cursor().cursor));
}

}  // namespace quenta
