// The main window's answers to the page callbacks: the windows, popups, tray and remembered
// accounts they act on all belong to the main window.
#pragma once

#include "bridge/callback_handler.h"

namespace quenta {

class CMainDlg;

class CMainCallbacks final : public CCallbackHandler {
 public:
  explicit CMainCallbacks(CMainDlg& main) : main_(main) {}

  void AltUserInfo(const std::string& logo, const std::string& nickname, const std::string& visitor_sound,
                   const std::string& visitor_popup, const std::string& message_sound,
                   const std::string& message_popup) override;
  void Close() override;
  void ViewMsg(const std::string& contact, const std::string& action) override;
  void UserLogin(const std::string& message_sound, const std::string& message_popup,
                 const std::string& visitor_sound, const std::string& visitor_popup, const std::string& member_number,
                 const std::string& skip_save, const std::string& logo, const std::string& nickname,
                 const std::string& session_id, const std::string& account, const std::string& password,
                 const std::string& remember_password) override;
  void SendMessage(const std::string& answer) override;
  void ResizeMdlg() override;
  void DeleteUserInfo(const std::string& account) override;
  void RepeatLoginCheck(const std::string& account) override;
  void ReLogin() override;
  void Logining() override;
  void StopLogining() override;
  void Update() override;
  void HideTip() override;
  void MouseDown(const std::string& x, const std::string& y, const std::string& target) override;
  void MouseMove(const std::string& x, const std::string& y, const std::string& target) override;
  void Visitor(const std::string& visitor, const std::string& action) override;
  void ImgView(const std::string& data, const std::string& command) override;
  void CloseSystemTip() override;
  void CutPic() override;
  void CutPicAct(const std::string& action) override;
  void CutSet(const std::string& option, int value) override;
  void CutPicDraw(int tool, Colour colour, int value) override;
  void ShowSystemTip(const std::string& size) override;

 private:
  void StartLogoDownload(const std::string& logo);
  void SetTrayTip(const std::string& nickname);
  void SetSilent();

  CMainDlg& main_;
};

}  // namespace quenta
