// What the client does when a page calls one of its callbacks. One operation per callback, with
// the arguments in the page's order after the dispatcher has read them.
#pragma once

#include <cstdint>
#include <string>

namespace quenta {

// Red in the lowest byte, then green, then blue.
using Colour = std::uint32_t;

class CCallbackHandler {
 public:
  virtual ~CCallbackHandler() = default;

  virtual void AltUserInfo(const std::string& logo, const std::string& nickname,
                           const std::string& visitor_sound, const std::string& visitor_popup,
                           const std::string& message_sound, const std::string& message_popup) = 0;
  virtual void Close() = 0;
  virtual void ViewMsg(const std::string& contact, const std::string& action) = 0;
  virtual void UserLogin(const std::string& message_sound, const std::string& message_popup,
                         const std::string& visitor_sound, const std::string& visitor_popup,
                         const std::string& member_number, const std::string& skip_save,
                         const std::string& logo, const std::string& nickname,
                         const std::string& session_id, const std::string& account,
                         const std::string& password, const std::string& remember_password) = 0;
  virtual void SendMessage(const std::string& answer) = 0;
  virtual void ResizeMdlg() = 0;
  virtual void DeleteUserInfo(const std::string& account) = 0;
  virtual void RepeatLoginCheck(const std::string& account) = 0;
  virtual void ReLogin() = 0;
  virtual void Logining() = 0;
  virtual void StopLogining() = 0;
  virtual void Update() = 0;
  virtual void HideTip() = 0;
  virtual void MouseDown(const std::string& x, const std::string& y, const std::string& target) = 0;
  virtual void MouseUp(const std::string& text) = 0;
  virtual void MouseMove(const std::string& x, const std::string& y, const std::string& target) = 0;
  virtual void CutPic() = 0;
  virtual void CutPicAct(const std::string& action) = 0;
  virtual void CutSet(const std::string& option, int value) = 0;
  virtual void Visitor(const std::string& visitor, const std::string& action) = 0;
  virtual void ImgView(const std::string& data, const std::string& command) = 0;
  virtual void CutPicDraw(int tool, Colour colour, int value) = 0;
  virtual void CloseSystemTip() = 0;
  virtual void ShowSystemTip(const std::string& size) = 0;
};

}  // namespace quenta
