#include "platform/fake/browser.h"

namespace platform::fake {

void FakeBrowser::Navigate(std::string_view url) {
  const std::string address(url);
  if (events_ && !events_->OnBeforeNavigate(address)) {
    cancelled_.push_back(address);
    return;
  }
  navigations_.push_back(address);
  current_url_ = address;
  if (events_) events_->OnDocumentComplete(address);
}

void FakeBrowser::RunScript(std::string_view script) {
  if (current_url_.empty()) return;
  scripts_.emplace_back(script);
}

void FakeBrowser::CallFromPage(int id, const std::vector<std::string>& args) {
  if (events_) events_->OnPageCall(id, args, current_url_);
}

}  // namespace platform::fake
