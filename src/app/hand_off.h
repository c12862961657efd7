// A second start of the program hands its chat request to the instance that serves the account.
#pragma once

#include "app/command_line.h"
#include "platform/platform.h"

namespace quenta {

class CClientUtil;
class CMainDlg;

enum class HandOffResult {
  kRunMainWindow,  // this instance serves the request itself
  kHandedOver,     // a running instance got it; this process ends
};

HandOffResult HandOffToRunningInstance(const HandOffRequest& request, CMainDlg& main_dlg,
                                       platform::Platform& platform, CClientUtil& util);

}  // namespace quenta
