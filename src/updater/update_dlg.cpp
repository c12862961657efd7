#include "updater/update_dlg.h"

#include <thread>

#include "updater/dialog_units.h"
#include "updater/update_names.h"

namespace quenta::updater {

namespace {

constexpr platform::ResourceId kProgramIcon = 128;

}  // namespace

platform::ProgressDialogSetup UpdateDialogSetup() {
  platform::ProgressDialogSetup setup;
  setup.title = kDialogCaption;
  setup.client_size = {DialogUnitsToPixels(320), DialogUnitsToPixels(87)};
  setup.icon = kProgramIcon;
  setup.text = kDownloadingText;
  setup.text_rect = DialogRect(19, 16, 47, 8);
  setup.bar_rect = DialogRect(22, 33, 276, 14);
  setup.cancel_text = kCancelText;
  setup.cancel_rect = DialogRect(249, 66, 50, 14);
  return setup;
}

void CUpdateDlg::StartDetachedThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }

CUpdateDlg::CUpdateDlg(platform::DialogPlatform& platform, SetupOrder order, ThreadStarter start_thread)
    : platform_(platform), order_(std::move(order)), start_thread_(std::move(start_thread)) {}

void CUpdateDlg::DoModal() {
  dialog_ = platform_.ui.CreateProgressDialog(UpdateDialogSetup());
  dialog_->SetEvents(this);
  dialog_->SetPosition(0);
  dialog_->SetTimer(kTimerId, kTimerPeriodMs);
  start_thread_([this] { Download(); });
  dialog_->RunModal();
}

// On the download thread: it touches the dialog only through posts to the UI thread.
void CUpdateDlg::Download() {
  DownloadSetup(platform_.http, order_, state_, [this](int position) {
    platform_.ui.Post([this, position] { dialog_->SetPosition(position); });
  });
  const int outcome = state_;
  if (outcome < 0) platform_.ui.Post([this, outcome] { EndWithMessage(FailureText(outcome, order_.local_path)); });
}

void CUpdateDlg::OnTimer(int timer_id) {
  if (timer_id != kTimerId) return;
  switch (state_.load()) {
    case kConnecting:
      if (++connect_ticks_ > kConnectTicks) {
        dialog_->KillTimer(kTimerId);
        EndWithMessage(kTimeoutText);
      }
      break;
    case kDone:
      // The setup runs on its own; the updater neither checks nor waits for it.
      platform_.shell.StartProgram(order_.local_path, {});
      platform_.ui.ExitProcess(0);
    default:
      // Receiving is never cut off, and the thread reports its own failures.
      break;
  }
}

// The cancel button, Escape, Enter or the close box: the program ends at once, the file as it is.
void CUpdateDlg::OnCancel() { platform_.ui.ExitProcess(0); }

void CUpdateDlg::EndWithMessage(const std::string& text) {
  if (ending_) return;
  ending_ = true;
  dialog_->ShowMessageBox(text, kUpdaterName);
  platform_.ui.ExitProcess(0);
}

}  // namespace quenta::updater
