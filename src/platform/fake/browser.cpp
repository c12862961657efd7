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

void FakeBrowser::RunScript(std::string_view script, std::string_view traced_as) {
  if (current_url_.empty()) return;
  scripts_.emplace_back(script);
  traced_scripts_.emplace_back(traced_as);
}

bool FakeBrowser::CallFromPage(const std::string& name, const std::vector<std::string>& args) {
  for (const PageCallback& callback : callbacks_) {
    if (callback.name != name) continue;
    if (events_) events_->OnPageCall(callback.id, args, current_url_);
    return true;
  }
  return false;
}

}  // namespace platform::fake
