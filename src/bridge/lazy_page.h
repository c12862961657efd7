// The web view of a window made hidden at start, which may show late or never: the view, and with
// it the page's bridge, is made on first use. Every view made at start delays the page the user is
// waiting for, since they share one web process.
#pragma once

#include "bridge/external_dispatch.h"
#include "platform/browser.h"
#include "platform/window.h"

namespace quenta {

class CLazyPage {
 public:
  CLazyPage(CExternalDispatch& dispatch, platform::BrowserEvents& events) : dispatch_(dispatch), events_(events) {}

  // The window's view, made with the owner's events and the bridge the first time.
  platform::Browser& Get(platform::Window& window) {
    if (!browser_) {
      browser_ = &window.GetBrowser();
      browser_->SetEvents(&events_);
      dispatch_.PublishTo(*browser_);
    }
    return *browser_;
  }
  // Stops the view's events from reaching the owner, before the window goes.
  void Release() {
    if (browser_) browser_->SetEvents(nullptr);
    browser_ = nullptr;
  }

 private:
  CExternalDispatch& dispatch_;
  platform::BrowserEvents& events_;
  platform::Browser* browser_ = nullptr;
};

}  // namespace quenta
