// A web view that records what native code asked of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/browser.h"

namespace platform::fake {

class FakeBrowser final : public Browser {
 public:
  void SetEvents(BrowserEvents* events) override { events_ = events; }
  // Asks the owner's navigation policy first, as the real view does; a page "loads" at once unless
  // loads are held (HoldLoads), then at FinishLoad.
  void Navigate(std::string_view url) override;
  void Refresh() override { ++refreshes_; }
  std::string CurrentUrl() const override { return current_url_; }
  void SetSilent(bool silent) override { silent_ = silent; }
  // Recorded once a page has loaded; earlier ones are kept until then, as the real view keeps them.
  using Browser::RunScript;
  void RunScript(std::string_view script, std::string_view traced_as) override;
  // Recorded as the script text it stands for.
  void CallFunction(std::string_view, const std::vector<std::string>&, std::string_view traced_as) override {
    RunScript(traced_as, traced_as);
  }
  void PublishExternal(const std::vector<PageCallback>& callbacks,
                       const std::vector<std::string>& trusted_patterns) override {
    callbacks_ = callbacks;
    trusted_patterns_ = trusted_patterns;
  }

  // Test side.
  const std::vector<std::string>& navigations() const { return navigations_; }
  const std::vector<std::string>& cancelled() const { return cancelled_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  // What the trace would have shown of each script run.
  const std::vector<std::string>& traced_scripts() const { return traced_scripts_; }
  bool silent() const { return silent_; }
  int refreshes() const { return refreshes_; }
  const std::vector<PageCallback>& callbacks() const { return callbacks_; }
  const std::vector<std::string>& trusted_patterns() const { return trusted_patterns_; }
  // A page's call of window.external by name; false, as in a page, when the name is not published.
  bool CallFromPage(const std::string& name, const std::vector<std::string>& args);
  // A slow page: navigations are asked for but finish only at FinishLoad.
  void HoldLoads(bool hold) { hold_loads_ = hold; }
  // Finishes the last navigation asked for; false when none is pending.
  bool FinishLoad();

 private:
  BrowserEvents* events_ = nullptr;
  std::string current_url_;
  std::vector<std::string> navigations_;
  std::vector<std::string> cancelled_;
  std::vector<std::string> scripts_;
  std::vector<std::string> traced_scripts_;
  std::vector<PageCallback> callbacks_;
  std::vector<std::string> trusted_patterns_;
  bool silent_ = false;
  int refreshes_ = 0;
  bool hold_loads_ = false;
  std::string pending_url_;
  bool page_loaded_ = false;
  std::vector<std::pair<std::string, std::string>> held_scripts_;
};

}  // namespace platform::fake
