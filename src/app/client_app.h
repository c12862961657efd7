// CClientApp: the program's start and end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/client_util.h"
#include "platform/platform.h"
#include "shell/main_dlg.h"

namespace quenta {

class CClientApp {
 public:
  CClientApp(platform::Platform& platform, CClientUtil& util) : platform_(platform), util_(util) {}

  // The whole start-up: checks, then the main window, a hand-off, or nothing. Returns the process's
  // exit code. arguments are the command line without the program name.
  int Run(const std::vector<std::string>& arguments);

  // The application's main window while start-up has one.
  CMainDlg* main_window() const { return main_window_.get(); }

 private:
  platform::Platform& platform_;
  CClientUtil& util_;
  std::unique_ptr<CMainDlg> main_window_;
};

}  // namespace quenta
