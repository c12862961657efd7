// The main window's answers to the page callbacks: the windows, popups, tray and remembered
// accounts they act on all belong to the main window.
#pragma once

#include "bridge/callback_handler.h"

namespace quenta {

class CMainDlg;

class CMainCallbacks final : public CCallbackHandler {
 public:
  explicit CMainCallbacks(CMainDlg& main) : main_(main) {}

  void Close() override;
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
  void CloseSystemTip() override;
  void ShowSystemTip(const std::string& size) override;

 private:
  CMainDlg& main_;
};

}  // namespace quenta
