#include "platform/fake/browser.h"

namespace platform::fake {

void FakeBrowser::Navigate(std::string_view url) {
  const std::string address(url);
  if (events_ && !events_->OnBeforeNavigate(address)) {
    cancelled_.push_back(address);
    return;
  }
  navigations_.push_back(address);
  pending_url_ = address;
  if (!hold_loads_) FinishLoad();
}

bool FakeBrowser::FinishLoad() {
  if (pending_url_.empty()) return false;
  current_url_ = std::move(pending_url_);
  pending_url_.clear();
  page_loaded_ = true;
  std::vector<std::pair<std::string, std::string>> held;
  held.swap(held_scripts_);
  for (const auto& [script, traced_as] : held) RunScript(script, traced_as);
  if (events_) events_->OnDocumentComplete(current_url_);
  return true;
}

void FakeBrowser::RunScript(std::string_view script, std::string_view traced_as) {
  if (!page_loaded_) {
    held_scripts_.emplace_back(script, traced_as);
    return;
  }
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
