#include "bridge/callback_handlers.h"

#include <algorithm>

#include "core/folders.h"
#include "shell/installation_check.h"
#include "core/text.h"
#include "core/script_call.h"
#include "net/session_store.h"
#include "shell/main_dlg.h"
#include "shell/popup_geometry.h"
#include "shell/resources.h"

namespace quenta {
namespace {

constexpr const char* kUpdaterFileName = "update";
constexpr int kMainPageDelayMs = 200;
constexpr double kZoomInFactor = 1.3;
constexpr double kZoomOutFactor = 0.7;

// An argument the page leaves as it was.
bool Given(const std::string& value) { return !value.empty() && value != "null"; }

bool Contains(const std::vector<int>& numbers, int number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

}  // namespace

void CMainCallbacks::UserLogin(const std::string& message_sound, const std::string& message_popup,
                               const std::string& visitor_sound, const std::string& visitor_popup,
                               const std::string& member_number, const std::string& skip_save,
                               const std::string& logo, const std::string& nickname, const std::string& session_id,
                               const std::string& account, const std::string& password,
                               const std::string& remember_password) {
  std::string user_id = account;
  const int recorded = main_.session_store().InvokeUserLogin(skip_save, user_id, password, remember_password,
                                                             main_.folders().config, main_.folders().user,
                                                             kPresencePattern, kUsersListFileName, nickname);
  if (recorded < 1) {
    main_.platform().ui.ShowMessageBox(main_.window(), "登陆失败，请尝试右击以管理员身份运行。", kApplicationName);
    main_.platform().ui.ExitProcess(0);
  }
  platform::Window& window = *main_.window();
  main_.tray_icon()->StopLoginBlink();
  window.Hide();
  const std::string title = FormatPattern(kTitlePattern, user_id);
  window.SetTitle(title);
  main_.platform().bus.SetTitle(title);
  main_.tray_icon()->SetImage(kIconOnline);
  platform::WindowStyle style;
  style.resizable = true;
  style.maximise_box = true;
  window.SetStyle(style);
  // The remembered accounts are the login page's; the file keeps them.
  main_.users_list().clear();

  SessionState& session = main_.session();
  session.account = user_id;
  session.nickname = UrlDecodeUtf8(nickname);
  SetTrayTip(session.nickname);
  main_.util().SetCurrentUserId(user_id);
  session.session_id = session_id;
  // The session id is a secret: the log shows that it was set, never its value.
  main_.util().AddSecret(session_id);
  main_.util().WriteLog("SS_ID=" + session_id);
  session.login_state = "1";
  session.login_marker = "1";
  main_.capture().SetUploadAddress(main_.addresses().upload + session_id);
  StartLogoDownload(logo);

  session.message_sound = message_sound;
  session.message_popup = message_popup;
  session.visitor_sound = visitor_sound;
  session.visitor_popup = visitor_popup;
  session.member_number = member_number;
  const int member = DecimalValue(member_number);
  if (Contains(main_.settings().staff_numbers, member)) {
    if (Contains(main_.settings().debug_staff_numbers, member)) main_.util().SetDebugMode(true);
  } else {
    SetSilent();
  }

  main_.platform().clock.Sleep(kMainPageDelayMs);
  main_.OpenMainPage(main_.addresses().main_page + session_id, main_.main_size());
}

void CMainCallbacks::SendMessage(const std::string& answer) { main_.message_sync().ProcessAnswer(answer, main_); }

void CMainCallbacks::AltUserInfo(const std::string& logo, const std::string& nickname,
                                 const std::string& visitor_sound, const std::string& visitor_popup,
                                 const std::string& message_sound, const std::string& message_popup) {
  if (main_.util().IsDebugMode()) {
    main_.util().WriteLog("logo:" + logo + ",nickname:" + nickname + ",visipop:" + visitor_popup +
                          ",visisound:" + visitor_sound + ",msgpop:" + message_popup + ",msgsoud:" + message_sound);
  }
  if (Given(logo)) StartLogoDownload(logo);
  // The tip shows the new nickname; the stored one stays as it was at login.
  if (Given(nickname)) SetTrayTip(nickname);
  SessionState& session = main_.session();
  if (Given(visitor_sound)) session.visitor_sound = visitor_sound;
  if (Given(visitor_popup)) session.visitor_popup = visitor_popup;
  if (Given(message_sound)) session.message_sound = message_sound;
  if (Given(message_popup)) session.message_popup = message_popup;
}

void CMainCallbacks::ViewMsg(const std::string& contact, const std::string& action) {
  CMessageSync& sync = main_.message_sync();
  if (sync.WaitingCount() == 0) return;
  if (action == "viewone") {
    // A contact not found leaves the others waiting, so the notice stays.
    if (sync.FindWaiting(contact) >= 0) {
      main_.RunScript(ScriptCall("ex_switchtab", {contact}));
      sync.ReadWaiting(contact, main_);
      main_.ShowMainWindow();
    }
  } else if (action == "viewAll") {
    main_.RunScript(ScriptCall("ex_switchtab", {contact}));
    sync.ClearWaiting();
    main_.message_box_popup().SetRowCount(0);
    main_.EndMessageNotice();
    main_.ShowMainWindow();
  } else if (action == "ignore") {
    main_.EndMessageNotice();
  }
}

void CMainCallbacks::StartLogoDownload(const std::string& logo) {
  const std::string& account = main_.session().account;
  const std::string& folder = main_.folders().temp_user;
  if (logo.empty() || account.empty() || folder.empty()) return;
  main_.util().EnsureFolder(folder, true);
  main_.StartDownload(account, {logo, folder + FormatPattern(kUserPhotoPattern, account)});
}

void CMainCallbacks::SetTrayTip(const std::string& nickname) {
  // Joined rather than formatted: a nickname may hold "%s" itself.
  main_.tray_icon()->SetTrayTip("昵称：" + nickname + "\n工号：" + main_.session().account);
}

// Script errors stay visible only to the staff.
void CMainCallbacks::SetSilent() {
  main_.window()->GetBrowser().SetSilent(true);
  main_.image_viewer().browser().SetSilent(true);
  for (CWebPopupDlg* popup : {static_cast<CWebPopupDlg*>(&main_.image_view_menu_popup()),
                              static_cast<CWebPopupDlg*>(&main_.message_box_popup()),
                              static_cast<CWebPopupDlg*>(&main_.visitor_popup()), &main_.cut_menu_popup()}) {
    popup->browser().SetSilent(true);
  }
}

// Restarts the client: a new copy starts, this one ends as the exit command ends it.
void CMainCallbacks::Close() {
  main_.platform().shell.StartProgram(main_.program_path(), {});
  main_.ExitSequence();
}

void CMainCallbacks::ResizeMdlg() {
  main_.message_box_popup().AddMessageRow(main_.screen_size().width, main_.work_area_bottom());
}

void CMainCallbacks::DeleteUserInfo(const std::string& account) {
  main_.session_store().DeleteUserInfo(account, main_.folders().config + kUsersListFileName);
}

void CMainCallbacks::RepeatLoginCheck(const std::string& account) {
  if (main_.session_store().CheckUserFree(account, main_.folders().user, kPresencePattern)) {
    main_.RunScript("loginFun()");
  } else {
    main_.RunScript(ScriptCall("repeatLoginTip", {account}));
  }
}

void CMainCallbacks::ReLogin() {
  main_.session().reconnect_mark = "1";
  main_.window()->SetTimer(TIMER_POLL, kPollPeriodMs);
  main_.tip_popup().Hide();
  main_.tray_icon()->SetImage(kIconOnline);
  main_.ShowMainWindow();
}

void CMainCallbacks::Logining() { main_.tray_icon()->StartLoginBlink(); }

void CMainCallbacks::StopLogining() {
  main_.tray_icon()->StopLoginBlink();
  main_.tray_icon()->SetImage(kIconLoggedOut);
}

// The updater gets the address and the local path as two arguments of its own, never through a
// command interpreter.
void CMainCallbacks::Update() {
  const std::string& address = main_.update_address();
  main_.util().EnsureFolder(main_.folders().setup, true);
  const std::size_t slash = address.rfind('/');
  const std::string file_name = slash == std::string::npos ? address : address.substr(slash + 1);
  main_.platform().shell.StartProgram(main_.folders().program + kUpdaterFileName,
                                      {address, main_.folders().setup + file_name});
  main_.window()->EndModal();
}

void CMainCallbacks::HideTip() {
  main_.tip_popup().Hide();
  main_.ShowMainWindow();
}

void CMainCallbacks::MouseDown(const std::string& x, const std::string& y, const std::string& target) {
  if (target == "tip") main_.tip_popup().BeginDrag({DecimalValue(x), DecimalValue(y)});
  if (target == "imgdlg") main_.image_viewer().StartDrag();
}

void CMainCallbacks::MouseMove(const std::string& x, const std::string& y, const std::string& target) {
  if (target == "tip") main_.tip_popup().DragTo({DecimalValue(x), DecimalValue(y)});
  if (target == "imgdlg") main_.image_viewer().Drag(DecimalValue(x), DecimalValue(y));
}

void CMainCallbacks::Visitor(const std::string& visitor, const std::string& action) {
  CVisitorPopup& popup = main_.visitor_popup();
  if (action == "viewone" && !visitor.empty()) {
    // The flag stands bare: the page tells a visitor's tab by it.
    main_.RunScript("ex_switchtab(" + JsStringLiteral(visitor) + ",1)");
    popup.SetRowCount(0);
    popup.Hide();
    main_.ShowMainWindow();
    popup.ClearVisitors();
  } else if (action == "close") {
    popup.Hide();
    popup.ClearVisitors();
  }
}

void CMainCallbacks::ImgView(const std::string& data, const std::string& command) {
  CImageViewDlg& viewer = main_.image_viewer();
  CWebPopupDlg& menu = main_.image_view_menu_popup();
  // The menu's own window says whether it is up, so a menu put away by Esc shows again. A page
  // just put away may still hear the pointer: no menu comes without its viewer.
  if (command == "showmenu" && !menu.IsVisible() && viewer.window().IsVisible()) {
    menu.window().SetRect(ImageViewMenuRect(viewer.BottomCentre()));
    viewer.window().SetTopmost(false);
    menu.Show();
  } else if (command == "hidemenu" && menu.IsVisible()) {
    viewer.window().SetTopmost(false);
    menu.Hide();
  } else if (command == "changebig") {
    viewer.Zoom(kZoomInFactor);
  } else if (command == "changesmall") {
    viewer.Zoom(kZoomOutFactor);
  } else if (command == "turnleft") {
    viewer.RunScript("turnleft()");
  } else if (command == "turnright") {
    viewer.RunScript("turnright()");
  } else if (command == "viewimg" && !data.empty()) {
    viewer.ViewImage(data);
  } else if (command == "close") {
    viewer.Close();
  }
}

void CMainCallbacks::CloseSystemTip() { main_.system_tip_popup().Hide(); }

void CMainCallbacks::ShowSystemTip(const std::string& size) {
  const std::size_t dash = size.find('-');
  const std::string width = size.substr(0, dash);
  const std::string height = dash == std::string::npos ? std::string() : size.substr(dash + 1);
  main_.system_tip_popup().SetCornerSize({DecimalValue(width), DecimalValue(height)});
  main_.system_tip_popup().ShowAtCorner();
}

// The screenshot: the page's button starts a capture, its menus drive it.
void CMainCallbacks::CutPic() { main_.capture().StartCapture(false); }

void CMainCallbacks::CutPicAct(const std::string& action) { main_.capture().Act(action); }

void CMainCallbacks::CutSet(const std::string& option, int value) { main_.capture().Set(option, value); }

void CMainCallbacks::CutPicDraw(int tool, Colour colour, int value) { main_.capture().Draw(tool, colour, value); }

}  // namespace quenta
