// CImageViewDlg: the borderless window that shows one picture of a chat. Its page draws the
// picture; the window gives it a size in the screen's proportions, a place in the middle of the
// screen, zoom by the wheel, dragging, and keeps its view to its own page.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/external_dispatch.h"
#include "platform/ui.h"

namespace quenta {

class CImageViewDlg final : public platform::WindowEvents, public platform::BrowserEvents {
 public:
  // The window's width whenever it is shown for a new picture.
  static constexpr int kBaseWidth = 1000;

  // screen: the primary screen's size, read once by the owner.
  CImageViewDlg(platform::Ui& ui, CExternalDispatch& dispatch, std::string page_path, platform::Size screen);
  ~CImageViewDlg() override;
  CImageViewDlg(const CImageViewDlg&) = delete;
  CImageViewDlg& operator=(const CImageViewDlg&) = delete;

  // Makes the hidden window at its base size; its page loads at LoadPage.
  void Create();
  void LoadPage();
  platform::Window& window() { return *window_; }
  platform::Browser& browser() { return window_->GetBrowser(); }
  void RunScript(std::string_view script);

  // The base width and the height that keeps the screen's proportions.
  platform::Size BaseSize() const;
  // Shows the picture at address: a new one goes into the page, sized for the base size.
  void ViewImage(const std::string& address);
  // Takes address as the picture to show; true when it is the one shown already.
  bool SetImage(const std::string& address);
  // Shows the window; for a new picture at its base size, centred and above all windows. The same
  // picture again leaves the window where the user put it.
  void ShowImage();
  // Tells the page to scale the picture by factor; the window keeps its size.
  void Zoom(double factor);
  // The middle of the window's bottom edge, where the menu hangs.
  platform::Point BottomCentre() const;
  // Dragging by the page: the window's rectangle at the press, then moves from it.
  void StartDrag();
  void Drag(int dx, int dy);
  // Put away, as a cancelled dialog is: the next picture shows it again.
  void Close();

  // Its view shows its own page and nothing else. Esc is its page's: it puts the menu away with
  // the viewer, and a window hidden while the key is on its way would keep it from the page.
  bool OnBeforeNavigate(const std::string& url) override;
  void OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) override;
  void OnMouseWheel(int delta) override;
  void OnCloseRequest() override;

 private:
  platform::Ui& ui_;
  CExternalDispatch& dispatch_;
  const std::string page_path_;
  const platform::Size screen_;
  std::unique_ptr<platform::Window> window_;
  std::string current_image_;
  bool same_image_ = false;
  platform::Rect drag_rect_;
};

// The factor of a zoom as the page reads it: six decimals, with a dot whatever the desktop's locale.
std::string ZoomFactorText(double factor);

}  // namespace quenta
