#include "bridge/callback_handlers.h"

#include "app/text.h"
#include "bridge/script_call.h"
#include "shell/main_dlg.h"
#include "shell/resources.h"

namespace quenta {
namespace {

constexpr const char* kUpdaterFileName = "update";

}  // namespace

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
}

void CMainCallbacks::MouseMove(const std::string& x, const std::string& y, const std::string& target) {
  if (target == "tip") main_.tip_popup().DragTo({DecimalValue(x), DecimalValue(y)});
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

void CMainCallbacks::CloseSystemTip() { main_.system_tip_popup().Hide(); }

void CMainCallbacks::ShowSystemTip(const std::string& size) {
  const std::size_t dash = size.find('-');
  const std::string width = size.substr(0, dash);
  const std::string height = dash == std::string::npos ? std::string() : size.substr(dash + 1);
  main_.system_tip_popup().SetCornerSize({DecimalValue(width), DecimalValue(height)});
  main_.system_tip_popup().ShowAtCorner();
}

}  // namespace quenta
