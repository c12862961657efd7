// What the client does when a page calls one of its callbacks. One operation per callback, with
// the arguments in the page's order after the dispatcher has read them; a callback whose
// subsystem a handler does not serve does nothing.
#pragma once

#include <string>

#include "core/colour.h"

namespace quenta {

class CCallbackHandler {
 public:
  virtual ~CCallbackHandler() = default;

  virtual void AltUserInfo(const std::string& /*logo*/, const std::string& /*nickname*/,
                           const std::string& /*visitor_sound*/, const std::string& /*visitor_popup*/,
                           const std::string& /*message_sound*/, const std::string& /*message_popup*/) {}
  virtual void Close() {}
  virtual void ViewMsg(const std::string& /*contact*/, const std::string& /*action*/) {}
  virtual void UserLogin(const std::string& /*message_sound*/, const std::string& /*message_popup*/,
                         const std::string& /*visitor_sound*/, const std::string& /*visitor_popup*/,
                         const std::string& /*member_number*/, const std::string& /*skip_save*/,
                         const std::string& /*logo*/, const std::string& /*nickname*/,
                         const std::string& /*session_id*/, const std::string& /*account*/,
                         const std::string& /*password*/, const std::string& /*remember_password*/) {}
  virtual void SendMessage(const std::string& /*answer*/) {}
  virtual void ResizeMdlg() {}
  virtual void DeleteUserInfo(const std::string& /*account*/) {}
  virtual void RepeatLoginCheck(const std::string& /*account*/) {}
  virtual void ReLogin() {}
  virtual void Logining() {}
  virtual void StopLogining() {}
  virtual void Update() {}
  virtual void HideTip() {}
  virtual void MouseDown(const std::string& /*x*/, const std::string& /*y*/, const std::string& /*target*/) {}
  virtual void MouseUp(const std::string& /*text*/) {}
  virtual void MouseMove(const std::string& /*x*/, const std::string& /*y*/, const std::string& /*target*/) {}
  virtual void CutPic() {}
  virtual void CutPicAct(const std::string& /*action*/) {}
  virtual void CutSet(const std::string& /*option*/, int /*value*/) {}
  virtual void Visitor(const std::string& /*visitor*/, const std::string& /*action*/) {}
  virtual void ImgView(const std::string& /*data*/, const std::string& /*command*/) {}
  virtual void CutPicDraw(int /*tool*/, Colour /*colour*/, int /*value*/) {}
  virtual void CloseSystemTip() {}
  virtual void ShowSystemTip(const std::string& /*size*/) {}
};

}  // namespace quenta
