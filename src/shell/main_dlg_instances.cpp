// The main window among the other running instances: their messages, the hot key that only one
// of them holds, and the exit that hands it on.
#include <cstdio>

#include "core/files.h"
#include "shell/installation_check.h"
#include "shell/instance_finder.h"
#include "core/text.h"
#include "core/script_call.h"
#include "net/http_req.h"
#include "shell/main_dlg.h"

namespace quenta {
namespace {

// The first line of a hand-over file, which is then gone; nothing when it cannot be read.
std::optional<std::string> TakeHandOverLine(const std::string& path) {
  const auto lines = ReadLines(path);
  if (!lines) return std::nullopt;
  std::remove(path.c_str());
  return lines->empty() ? std::string() : lines->front();
}

}  // namespace

std::int64_t CMainDlg::OnBusMessage(platform::MessageNumber message, std::uint64_t, std::uint64_t) {
  switch (message) {
    case WM_OPEN_CONTACT: OnOpenContact(); break;
    case WM_CAPTURE_DONE: OnCaptureDone(); break;
    case WM_NOTE_ACTIVE: active_at_hot_key_ = active_; break;
    case WM_TAKE_HOTKEY: RegisterHotKey(); break;
    default: break;
  }
  return 0;
}

void CMainDlg::OnBringToFront() { ShowMainWindow(); }

void CMainDlg::OnOpenContact() {
  ShowMainWindow();
  if (!window_->IsEnabled()) ResumeOnline();
  const auto contact = IsSafeNamePart(session_.account)
                           ? TakeHandOverLine(ContactHandOffFile(folders_, session_.account))
                           : std::nullopt;
  if (!contact) {
    platform_.ui.ShowMessageBox(window_.get(), "读取联系人失败！,code:104", kApplicationName);
    return;
  }
  if (!contact->empty()) RunScript(ScriptCall("ex_switchtab", {*contact, "1"}));
  window_->CenterOn(nullptr);
}

void CMainDlg::OnCaptureDone() {
  if (!active_at_hot_key_) return;
  const auto address = TakeHandOverLine(CaptureHandOffFile(folders_));
  if (!address) util_.WriteLog("读取cutjpg_path.txt失败,code:108");
  if (address && !address->empty()) capture_output_.SendCutImage(*address);
  active_at_hot_key_ = false;
  // Up once, without staying on top.
  window_->SetTopmost(true);
  window_->SetTopmost(false);
}

void CMainDlg::RegisterHotKey() {
  // Held by another instance: this one gets it when that one exits.
  hot_key_held_ = platform_.hot_key.Register(HOTKEY_CAPTURE, {.alt = true, .letter = 'q'},
                                             [this](int) { OnHotKey(); });
}

// Every instance notes whether it was the active one; the instance that sends the screenshot is
// chosen by that note when the capture is done.
void CMainDlg::OnHotKey() {
  if (capture_.active()) return;
  for (const platform::WindowHandle window :
       ListRunningMainWindows(platform_.processes, platform_.bus, kProgramFileName)) {
    platform_.bus.Send(window, WM_NOTE_ACTIVE, 0, 0);
  }
  capture_.StartCapture(true);
}

void CMainDlg::ExitSequence() {
  window_->Hide();
  if (hot_key_held_) {
    platform_.hot_key.Unregister(HOTKEY_CAPTURE);
    hot_key_held_ = false;
  }
  // Instances showing this very title (this one, or others still at the login page) are skipped.
  const std::string title = AsciiLower(window_->Title());
  for (const platform::WindowHandle window :
       ListRunningMainWindows(platform_.processes, platform_.bus, kProgramFileName)) {
    const auto other_title = platform_.bus.Title(window);
    if (!other_title || AsciiLower(*other_title) == title) continue;
    platform_.bus.Post(window, WM_TAKE_HOTKEY, 0, 0);
    break;
  }
  if (!session_.session_id.empty()) {
    SendLogoutNotice(util_, addresses_.logout, session_.session_id);
    tray_icon_->Remove();
    window_->Hide();
    platform_.ui.ExitProcess(0);
  }
  tray_icon_->Remove();
  window_->EndModal();
}

}  // namespace quenta
