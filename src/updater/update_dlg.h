// CUpdateDlg: the updater's one modal dialog. It hands the order to the download thread, and its
// 400 ms timer reads the download state: a watchdog while connecting, the start of the setup once
// the file is done. Every way out ends the process with exit code 0.
#pragma once

#include <functional>
#include <memory>

#include "platform/dialog_platform.h"
#include "updater/download_state.h"
#include "updater/setup_download.h"

namespace quenta::updater {

class CUpdateDlg final : public platform::ProgressDialogEvents {
 public:
  // Runs a job on a worker thread of its own that nobody waits for.
  using ThreadStarter = std::function<void(std::function<void()> job)>;
  static void StartDetachedThread(std::function<void()> job);

  inline static constexpr int kTimerId = 1;
  inline static constexpr int kTimerPeriodMs = 400;
  // Ticks of the timer while still connecting that are let pass; the next one ends the wait.
  inline static constexpr int kConnectTicks = 15;

  CUpdateDlg(platform::DialogPlatform& platform, SetupOrder order, ThreadStarter start_thread = StartDetachedThread);

  // Makes the dialog, starts the timer and the download thread, and runs the dialog.
  void DoModal();

  // What the thread writes and the timer reads.
  DownloadStateCell& state() { return state_; }

 private:
  void OnTimer(int timer_id) override;
  void OnCancel() override;
  void Download();
  // A message box over the dialog, then the end of the process. Only the first ending shows one.
  void EndWithMessage(const std::string& text);

  platform::DialogPlatform& platform_;
  const SetupOrder order_;
  ThreadStarter start_thread_;
  std::unique_ptr<platform::ProgressDialog> dialog_;
  DownloadStateCell state_{kConnecting};
  int connect_ticks_ = 0;
  bool ending_ = false;
};

// The dialog's layout, from its template in dialog units.
platform::ProgressDialogSetup UpdateDialogSetup();

}  // namespace quenta::updater
