/*
 * Runs one popup window's life. Create makes the hidden window and hooks its events to this
 * object; the page's view comes from page_ on first use of browser(). The page's calls go on to
 * the shared dispatch, each address the page goes to is put to policy_, and left-button presses on
 * the window drag it. Keys and close requests end in Hide.
 */
#include "shell/web_popup_dlg.h"

#include <utility>

#include "shell/address_match.h"

namespace quenta {

CWebPopupDlg::CWebPopupDlg(platform::Ui& ui, CExternalDispatch& dispatch, PopupPolicy policy, std::string name)
    : ui_(ui), page_(dispatch, *this), dispatch_(dispatch), policy_(std::move(policy)), name_(std::move(name)) {}

CWebPopupDlg::~CWebPopupDlg() {
  // A popup never created has no page or event hook to undo.
  if (!window_) return;
  page_.Release();
  window_->SetEvents(nullptr);
}

void CWebPopupDlg::Create() {
  platform::WindowSetup setup;
  // The title names the popup in traces; a borderless window never shows it.
  setup.title = name_;
  setup.size = kInitialSize;
  setup.popup = true;
  setup.style.caption = false;
  setup.style.taskbar = false;
  page_.Release();  // a window made again has a view of its own
  window_ = ui_.CreateWindow(setup);
  window_->SetEvents(this);
}

void CWebPopupDlg::Navigate(const std::string& page_or_url) {
  // Only a leading '/' marks a local page: "/list.html" goes through FileUrl, while a full address
  // or an empty string is passed as it is.
  const bool local = !page_or_url.empty() && page_or_url.front() == '/';
  browser().Navigate(local ? FileUrl(page_or_url) : page_or_url);
}

void CWebPopupDlg::RunScript(std::string_view script) {
  // Before Create there is no window for browser() to make a view in, so the script is dropped.
  if (window_) browser().RunScript(script);
}

void CWebPopupDlg::BeginDrag(platform::Point press) {
  press_point_ = press;
  drag_rect_ = window_->GetRect();
  dragging_ = true;
}

void CWebPopupDlg::DragTo(platform::Point point) {
  // The press point stays fixed while the window follows the cursor, so each move's offset is the
  // step since the last one: pressed at (10,10), a move to (15,12) shifts the rect by 5 and 2, and
  // the cursor is back at (10,10) in the window.
  const int dx = point.x - press_point_.x;
  const int dy = point.y - press_point_.y;
  drag_rect_ = {drag_rect_.left + dx, drag_rect_.top + dy, drag_rect_.right + dx, drag_rect_.bottom + dy};
  window_->SetRect(drag_rect_);
}

// The popup's policy alone decides every address the page goes to.
bool CWebPopupDlg::OnBeforeNavigate(const std::string& url) { return policy_(url); }

void CWebPopupDlg::OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) {
  dispatch_.OnPageCall(id, args, page_url);
}

void CWebPopupDlg::OnMouseDown(platform::MouseButton button, platform::Point client) {
  if (button == platform::MouseButton::kLeft) BeginDrag(client);
}

void CWebPopupDlg::OnMouseUp(platform::MouseButton button, platform::Point) {
  // Only the left button started a drag, so only its release ends one.
  if (button == platform::MouseButton::kLeft) dragging_ = false;
}

// Where the page leaves the window uncovered, the window itself drags while the button is held.
void CWebPopupDlg::OnMouseMove(platform::Point client) {
  if (dragging_) DragTo(client);
}

void CWebPopupDlg::OnCloseRequest() { Hide(); }

bool CWebPopupDlg::OnKeyDown(unsigned key_symbol, bool, bool) {
  // A key the translation takes, Escape included, is handled there and never hides the popup; keys
  // other than Escape go back unhandled.
  if (translate_key_ && translate_key_(key_symbol)) return true;
  if (key_symbol != platform::kKeyEscape) return false;
  Hide();
  return true;
}

}  // namespace quenta
