#include "shell/about_window.h"

#include <utility>

#include "shell/address_match.h"

namespace quenta {

namespace {

constexpr const char* kAboutPages = "/about/";

}  // namespace

CAboutWindow::CAboutWindow(platform::Ui& ui, std::string about_page, std::string web_server)
    : ui_(ui), about_page_(std::move(about_page)), web_server_(std::move(web_server)) {}

CAboutWindow::~CAboutWindow() {
  if (!window_) return;
  window_->GetBrowser().SetEvents(nullptr);
  window_->SetEvents(nullptr);
}

void CAboutWindow::Show() {
  if (!window_) {
    platform::WindowSetup setup;
    setup.title = kAboutCaption;
    setup.size = kSize;
    setup.style.minimise_box = false;
    window_ = ui_.CreateWindow(setup);
    window_->SetEvents(this);
    window_->GetBrowser().SetEvents(this);
    window_->CenterOn(nullptr);
  }
  window_->GetBrowser().Navigate(about_page_);
  window_->Show();
  window_->Activate();
}

bool CAboutWindow::OnBeforeNavigate(const std::string& url) { return IsServerAddress(url, web_server_, kAboutPages); }

void CAboutWindow::OnCloseRequest() { window_->Hide(); }

bool CAboutWindow::OnKeyDown(unsigned key_symbol, bool, bool) {
  if (key_symbol != platform::kKeyEscape) return false;
  window_->Hide();
  return true;
}

}  // namespace quenta
