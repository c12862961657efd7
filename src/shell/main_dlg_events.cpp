// The main window's events: timers, its window and view, and the tray icon.
#include "core/text.h"
#include "core/script_call.h"
#include "shell/address_match.h"
#include "shell/autorun.h"
#include "shell/main_dlg.h"
#include "shell/main_navigation.h"
#include "shell/resources.h"

namespace quenta {

void CMainDlg::OnTimer(int timer_id) {
  if (tray_icon_ && tray_icon_->OnTimer(timer_id)) return;
  switch (timer_id) {
    case TIMER_HOVER_CHECK: OnHoverCheck(); break;
    case TIMER_FLASH:
      // Each tick inverts the caption, so the taskbar entry blinks rather than staying lit.
      caption_flashed_ = !window_->IsActive() && !caption_flashed_;
      if (window_->IsActive()) window_->KillTimer(TIMER_FLASH);
      window_->SetUrgent(caption_flashed_);
      break;
    case TIMER_POLL: {
      const std::uint32_t idle = platform_.screen.IdleMilliseconds();
      idle_text_ = std::to_string(idle);
      tray_icon_->CheckIdle(idle);
      message_sync_.Tick(*this);
      break;
    }
    case TIMER_UPDATE_TIP: OnUpdateTip(); break;
    default: break;
  }
}

void CMainDlg::OnHoverCheck() {
  if (message_box_popup_.window().GetRect().Contains(platform_.screen.CursorPosition())) return;
  window_->KillTimer(TIMER_HOVER_CHECK);
  message_box_popup_.Hide();
  hover_armed_ = true;
}

void CMainDlg::OnUpdateTip() {
  window_->KillTimer(TIMER_UPDATE_TIP);
  if (session_.account.empty() && !update_address_.empty()) ShowUpdateNotice("", "", "2", kVersion);
}

// Closing only hides the window; the tray icon brings it back.
void CMainDlg::OnCloseRequest() { window_->Hide(); }

// The visitor and system tip popups stay on screen when the window goes down.
void CMainDlg::OnMinimised() {
  const bool system_tip_shown = system_tip_popup_.IsVisible();
  const bool visitor_shown = visitor_popup_.IsVisible();
  placement_ = window_->GetRect();
  if (system_tip_shown) system_tip_popup_.Show();
  if (visitor_shown) visitor_popup_.Show();
}

void CMainDlg::OnActivate(bool active) { active_ = active; }

bool CMainDlg::OnKeyDown(unsigned key_symbol, bool, bool) {
  if (key_symbol != platform::kKeyEscape) return false;
  window_->Hide();
  return true;
}

bool CMainDlg::OnBeforeNavigate(const std::string& url) {
  if (util_.IsDebugMode()) util_.WriteLog("试图浏览执行：" + AsciiLower(url));
  const MainNavigationContext context{pages_.login, settings_.web_server, !session_.login_marker.empty(),
                                      !session_.account.empty()};
  switch (DecideMainNavigation(url, context)) {
    case MainNavigation::kAllow: return true;
    case MainNavigation::kCancel: return false;
    case MainNavigation::kCancelNoUserWithNotice:
      util_.WriteLog("登录之后uid为空！code:107");
      ShowBlockingNotice(session_.nickname + "(" + session_.account + ")", "已经与服务器断开连接!", "1", "");
      return false;
    case MainNavigation::kCancelNoUser:
      util_.WriteLog("登录之后uid为空！code:107");
      return false;
  }
  return false;
}

void CMainDlg::OnDocumentComplete(const std::string& url) {
  first_page_loaded_ = true;
  LoadPopupPagesOnce();
  if (IsLocalPage(url, pages_.login)) {
    CookieListValues values;
    values.autorun = autorun_;
    values.temp_user_folder = folders_.temp_user;
    values.startup_login_text = startup_login_text_;
    values.version = kVersion;
    values.update_available = update_available_;
    // The remembered passwords reach the page, never the trace.
    window_->GetBrowser().RunScript(session_store_.MakeCookieListScript(values),
                                    session_store_.MakeCookieListScript(values, true));
    return;
  }
  if (!IsServerAddress(url, settings_.web_server, "/chat/win/quentawin.html")) return;
  window_->Show();
  if (!pending_contact_.empty()) {
    RunScript(ScriptCall("ex_switchtab", {pending_contact_, "1"}));
    pending_contact_.clear();
  }
  window_->SetTimer(TIMER_POLL, kPollPeriodMs);
}

void CMainDlg::OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) {
  dispatch_.OnPageCall(id, args, page_url);
}

void CMainDlg::OnTrayMouseMove() {
  if (!tray_icon_->unread() || !hover_armed_) return;
  message_box_popup_.Show();
  message_box_popup_.window().SetTopmost(true);
  hover_armed_ = false;
  window_->SetTimer(TIMER_HOVER_CHECK, kHoverCheckPeriodMs);
}

void CMainDlg::OnTrayLeftUp() {
  ShowMainWindow();
  if (tray_icon_->unread()) message_box_popup_.RunScript("viewFirst()");
}

void CMainDlg::OnTrayRightUp() {
  const std::vector<platform::MenuItem> menu = {
      {IDM_TRAY_AUTORUN, "开机启动", autorun_},
      {IDM_TRAY_ABOUT, "关于", false},
      {IDM_TRAY_SHOW, "显示", false},
      {IDM_TRAY_EXIT, "退出", false},
  };
  // Bringing a hidden window forward would show it, which the menu does not ask for.
  if (window_->IsVisible()) window_->Activate();
  OnCommand(platform_.tray.PopupMenu(menu, platform_.screen.CursorPosition()));
}

void CMainDlg::OnTrayHostRestarted() { tray_icon_->AddAgain(!session_.account.empty()); }

void CMainDlg::OnCommand(int command) {
  switch (command) {
    case IDM_TRAY_SHOW: ShowMainWindow(); break;
    case IDM_TRAY_AUTORUN:
      autorun_ = ToggleAutorun(autorun_, platform_.registry, platform_.ui, window_.get(), program_path_);
      break;
    case IDM_TRAY_ABOUT:
    case IDM_ABOUTBOX: ShowAbout(); break;
    case IDM_TRAY_EXIT: ExitSequence(); break;
    default: break;
  }
}

}  // namespace quenta
