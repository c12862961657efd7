#include "bridge/image_view_dlg.h"

#include <charconv>
#include <utility>

#include "core/script_call.h"
#include "shell/address_match.h"

namespace quenta {
namespace {

constexpr double kWheelUpFactor = 1.1;
constexpr double kWheelDownFactor = 0.9;

}  // namespace

std::string ZoomFactorText(double factor) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, factor, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

CImageViewDlg::CImageViewDlg(platform::Ui& ui, CExternalDispatch& dispatch, std::string page_path,
                             platform::Size screen)
    : ui_(ui), dispatch_(dispatch), page_(dispatch, *this), page_path_(std::move(page_path)), screen_(screen) {}

CImageViewDlg::~CImageViewDlg() {
  if (!window_) return;
  page_.Release();
  window_->SetEvents(nullptr);
}

void CImageViewDlg::Create() {
  platform::WindowSetup setup;
  // The title names the viewer in traces; a borderless window never shows it.
  setup.title = "imgview";
  setup.size = BaseSize();
  setup.popup = true;
  setup.style.caption = false;
  setup.style.taskbar = false;
  page_.Release();  // a window made again has a view of its own
  window_ = ui_.CreateWindow(setup);
  window_->SetRect(platform::Rect::FromOriginSize({0, 0}, setup.size));
  window_->SetEvents(this);
}

void CImageViewDlg::LoadPage() { browser().Navigate(FileUrl(page_path_)); }

void CImageViewDlg::RunScript(std::string_view script) {
  if (window_) browser().RunScript(script);
}

platform::Size CImageViewDlg::BaseSize() const {
  return {kBaseWidth, kBaseWidth * screen_.height / screen_.width};
}

void CImageViewDlg::ViewImage(const std::string& address) {
  if (!SetImage(address)) {
    // The sizes stand bare: the page reads them as numbers.
    const platform::Size size = BaseSize();
    RunScript("changeImg(" + JsStringLiteral(address) + "," + std::to_string(size.width) + "," +
              std::to_string(size.height) + ")");
  }
  ShowImage();
}

bool CImageViewDlg::SetImage(const std::string& address) {
  if (address == current_image_) same_image_ = true;
  current_image_ = address;
  return same_image_;
}

void CImageViewDlg::ShowImage() {
  // The page hears of the size the window has before it is placed.
  Zoom(kWheelUpFactor);
  if (!same_image_) {
    const platform::Size size = BaseSize();
    window_->SetTopmost(true);
    window_->SetRect(platform::Rect::FromOriginSize(
        {(screen_.width - size.width) / 2, (screen_.height - size.height) / 2}, size));
  }
  // Placed before it is shown, so a new picture never flashes up where the last one was.
  window_->Show();
  same_image_ = false;
}

void CImageViewDlg::Zoom(double factor) {
  const platform::Rect rect = window_->GetRect();
  RunScript(ScriptCall("changeSize", {ZoomFactorText(factor), std::to_string(rect.Width()),
                                      std::to_string(rect.Height()), std::to_string(screen_.width),
                                      std::to_string(screen_.height)}));
}

platform::Point CImageViewDlg::BottomCentre() const {
  const platform::Rect rect = window_->GetRect();
  return {(rect.left + rect.right) / 2, rect.bottom};
}

void CImageViewDlg::StartDrag() { drag_rect_ = window_->GetRect(); }

void CImageViewDlg::Drag(int dx, int dy) {
  window_->SetRect({drag_rect_.left + dx, drag_rect_.top + dy, drag_rect_.right + dx, drag_rect_.bottom + dy});
}

void CImageViewDlg::Close() {
  if (window_) window_->Hide();
}

// Compared as a parsed local address, so a server page of the same name, or the name in a query,
// is not the viewer's page.
bool CImageViewDlg::OnBeforeNavigate(const std::string& url) { return IsLocalPage(url, page_path_); }

void CImageViewDlg::OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) {
  dispatch_.OnPageCall(id, args, page_url);
}

void CImageViewDlg::OnMouseWheel(int delta) { Zoom(delta > 0 ? kWheelUpFactor : kWheelDownFactor); }

void CImageViewDlg::OnCloseRequest() { Close(); }

}  // namespace quenta
