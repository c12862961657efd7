// The about page in a window of the client's own, for desktops without a handler for web addresses.
#pragma once

#include <memory>
#include <string>

#include "platform/browser.h"
#include "platform/ui.h"

namespace quenta {

inline constexpr const char* kAboutCaption = "关于PlovexQuenta";

class CAboutWindow : public platform::WindowEvents, public platform::BrowserEvents {
 public:
  static constexpr platform::Size kSize{480, 420};

  CAboutWindow(platform::Ui& ui, std::string about_page, std::string web_server);
  ~CAboutWindow() override;
  CAboutWindow(const CAboutWindow&) = delete;
  CAboutWindow& operator=(const CAboutWindow&) = delete;

  // Loads the page afresh and brings the window to the front, making it on first use.
  void Show();

  // The window shows the service's about pages and nothing else; it has no bridge to the client.
  bool OnBeforeNavigate(const std::string& url) override;
  void OnCloseRequest() override;
  bool OnKeyDown(unsigned key_symbol, bool ctrl, bool alt) override;

 private:
  platform::Ui& ui_;
  const std::string about_page_;
  const std::string web_server_;
  std::unique_ptr<platform::Window> window_;
};

}  // namespace quenta
