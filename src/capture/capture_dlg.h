// CCaptureDlg: the screenshot window. It freezes the primary screen, shows it darkened and lets the
// user drag out, move, resize and mark up a selection. The rules live in CaptureSelection and
// Annotation; this class hands them the window's events and carries out what they ask for.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "capture/annotation.h"
#include "capture/overlay_canvas.h"
#include "capture/selection_state.h"
#include "core/colour.h"
#include "platform/platform.h"
#include "shell/web_popup_dlg.h"

namespace quenta {

// What a finished capture hands on: the selection's picture with every mark, and its origin.
struct CapturedPicture {
  platform::Image picture;
  bool from_hot_key = false;
};

class CCaptureDlg final : public platform::OverlayEvents {
 public:
  // 'toolbar' is the screenshot menu popup, 'pen_bar' the tool-menu popup; neither is owned.
  // 'hide_main' hides the main window before a page-started capture when the page asked for it.
  CCaptureDlg(platform::Platform& platform, CWebPopupDlg& toolbar, CWebPopupDlg& pen_bar,
              std::function<void()> hide_main);
  ~CCaptureDlg() override;
  CCaptureDlg(const CCaptureDlg&) = delete;
  CCaptureDlg& operator=(const CCaptureDlg&) = delete;

  // Empty until the user has logged in; a capture starts only after.
  void SetUploadAddress(std::string address) { upload_address_ = std::move(address); }
  const std::string& upload_address() const { return upload_address_; }
  // Where a finished capture goes before the capture ends.
  void SetOutput(std::function<void(CapturedPicture)> output) { output_ = std::move(output); }

  // Refused, silently, while not logged in, while a capture runs or while a selection exists.
  // The window is made for the capture and ends with it.
  void StartCapture(bool from_hot_key);
  bool active() const { return selection_.active(); }

  // The pages' calls.
  void Act(std::string_view action);                // "ok", "quit", "undo"
  void Set(std::string_view name, int value) { selection_.ApplySetting(name, value); }
  void Draw(int tool, Colour colour, int value);   // tools, pen, pen bar
  // A key the screenshot menu popup got: Escape there quits as it does here.
  bool TranslateKey(unsigned key_symbol);

  // The window's events.
  void OnMouseDown(platform::MouseButton button, platform::Point p) override;
  void OnMouseUp(platform::MouseButton button, platform::Point p) override;
  void OnDoubleClick(platform::Point p) override;
  void OnMouseMove(platform::Point p) override;
  void OnKeyDown(unsigned key_symbol) override;
  void OnTextChanged(const std::string& text) override;

  const CaptureSelection& selection() const { return selection_; }
  const Annotation& annotation() const { return annotation_; }
  const platform::Image& work_image() const { return work_; }

 private:
  // Carries out the steps in order; 'p' is the pointer of the event that asked for them.
  void Run(const CaptureSteps& steps, platform::Point p);
  void PaintDimmedScreen();
  void PaintDimmed(const platform::Rect& area);
  void DrawSelection();
  void PaintSelectionImage();
  void ShowToolbar();
  void EndDrawing();
  void ClearSelection();
  void QuitCapture();
  void Finish();
  // The window's text box follows the annotation's: shown, moved or hidden.
  void ShowTextBoxAsModel();
  void ChooseCursor();

  platform::Platform& platform_;
  CWebPopupDlg& toolbar_;
  CWebPopupDlg& pen_bar_;
  const std::function<void()> hide_main_;
  std::function<void(CapturedPicture)> output_;
  std::string upload_address_;

  CaptureSelection selection_;
  OverlayCanvas canvas_;
  Annotation annotation_{canvas_};
  std::unique_ptr<platform::Overlay> window_;
  platform::Image frozen_;
  platform::Image work_;
  platform::Image dimmed_strip_;  // the darkened screen on its way to the window, a strip at a time
  // What the last drawing of the selection covered, renewed with the next one.
  platform::Rect drawn_;
  bool text_box_shown_ = false;
  platform::Rect text_box_rect_;
};

}  // namespace quenta
