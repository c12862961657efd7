// CWebPopupDlg: a borderless window that is nothing but a web page, placed, shown and filled by
// the main window. It keeps its page to the program's popup pages and the service, and lets the
// page drag it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/external_dispatch.h"
#include "bridge/lazy_page.h"
#include "platform/ui.h"

namespace quenta {

// The addresses a popup may show.
using PopupPolicy = std::function<bool(const std::string& url)>;

class CWebPopupDlg : public platform::WindowEvents, public platform::BrowserEvents {
 public:
  // Dialog template 190 is 305 x 165 dialog units.
  static constexpr platform::Size kInitialSize{458, 248};

  CWebPopupDlg(platform::Ui& ui, CExternalDispatch& dispatch, PopupPolicy policy, std::string name);
  ~CWebPopupDlg() override;
  CWebPopupDlg(const CWebPopupDlg&) = delete;
  CWebPopupDlg& operator=(const CWebPopupDlg&) = delete;

  // Makes the hidden window; its view and the page's bridge come with the first use of the page.
  void Create();
  bool created() const { return window_ != nullptr; }
  // A local page by its path, or an address.
  void Navigate(const std::string& page_or_url);
  void RunScript(std::string_view script);

  platform::Window& window() { return *window_; }
  platform::Browser& browser() { return page_.Get(*window_); }
  // Loads its page again, as the page was when it came.
  void Refresh() {
    if (window_) browser().Refresh();
  }
  void Show() { window_->Show(); }
  void Hide() {
    if (window_) window_->Hide();
  }
  bool IsVisible() const { return window_ && window_->IsVisible(); }

  // Dragging by the page: points in the window's own coordinates.
  void BeginDrag(platform::Point press);
  void DragTo(platform::Point point);

  // Keys are offered here first; a key it takes is handled.
  void SetKeyTranslation(std::function<bool(unsigned key_symbol)> translate) { translate_key_ = std::move(translate); }

  // Rows of the popups that list things; -1 until the main window places them.
  int rows() const { return rows_; }
  void SetRowCount(int rows) { rows_ = rows; }

  bool OnBeforeNavigate(const std::string& url) override;
  void OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) override;
  void OnMouseDown(platform::MouseButton button, platform::Point client) override;
  void OnMouseUp(platform::MouseButton button, platform::Point client) override;
  void OnMouseMove(platform::Point client) override;
  // Esc and the window manager's close put a popup away, as they do a dialog; it stays for later.
  void OnCloseRequest() override;
  bool OnKeyDown(unsigned key_symbol, bool ctrl, bool alt) override;

 protected:
  int rows_ = -1;

 private:
  platform::Ui& ui_;
  CLazyPage page_;
  CExternalDispatch& dispatch_;
  const PopupPolicy policy_;
  const std::string name_;
  std::unique_ptr<platform::Window> window_;
  platform::Rect drag_rect_;
  platform::Point press_point_;
  bool dragging_ = false;
  std::function<bool(unsigned key_symbol)> translate_key_;
};

}  // namespace quenta
