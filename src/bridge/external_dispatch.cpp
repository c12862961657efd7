#include "bridge/external_dispatch.h"

#include <cstdint>
#include <utility>

#include "core/text.h"
#include "core/url.h"
#include "shell/address_match.h"

namespace quenta {
namespace {

enum CallbackId {
  kAltUserInfo = 1,
  kClose = 2,
  kViewMsg = 3,
  kUserLogin = 4,
  kSendMessage = 5,
  kResizeMdlg = 6,
  kDeleteUserInfo = 7,
  kRepeatLoginCheck = 8,
  kReLogin = 9,
  kLogining = 10,
  kStopLogining = 11,
  kUpdate = 12,
  kHideTip = 13,
  kMouseDown = 14,
  kMouseUp = 15,
  kMouseMove = 16,
  kCutPic = 17,
  kCutPicAct = 18,
  kCutSet = 20,
  kVisitor = 21,
  kImgView = 22,
  kCutPicDraw = 23,
  kCommonAct = 24,
};

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

const std::vector<CallbackName>& CallbackTable() {
  static const std::vector<CallbackName> table = {
      {"CB_AltUserInfo", kAltUserInfo},   {"CB_Close", kClose},
      {"CB_ViewMsg", kViewMsg},           {"CB_UserLogin", kUserLogin},
      {"CB_SendMessage", kSendMessage},   {"CB_ResizeMdlg", kResizeMdlg},
      {"CB_DeleteUserInfo", kDeleteUserInfo}, {"CB_RepeatLoginCheck", kRepeatLoginCheck},
      {"CB_ReLogin", kReLogin},           {"CB_Logining", kLogining},
      {"CB_StopLogining", kStopLogining}, {"CB_Update", kUpdate},
      {"CB_HideTip", kHideTip},           {"CB_MouseDown", kMouseDown},
      {"CB_MouseUp", kMouseUp},           {"CB_MouseMove", kMouseMove},
      {"CB_CutPic", kCutPic},             {"CB_CutPicAct", kCutPicAct},
      {"CB_CutSet", kCutSet},             {"CB_Visitor", kVisitor},
      {"CB_ImgView", kImgView},           {"CB_CutPicDraw", kCutPicDraw},
      {"CB_CommonAct", kCommonAct},
  };
  return table;
}

int CallbackIdOf(std::string_view name) {
  for (const CallbackName& entry : CallbackTable()) {
    if (entry.name == name) return entry.id;
  }
  return kUnknownCallback;
}

Colour ColourFromText(std::string_view text) {
  text = Trim(text);
  const std::size_t first = text.find(',');
  const std::string_view red = text.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? std::string_view{} : text.substr(first + 1);
  const std::size_t second = rest.find(',');
  const std::string_view green = rest.substr(0, second);
  const std::string_view blue = second == std::string_view::npos ? std::string_view{} : rest.substr(second + 1);
  const auto byte = [](std::string_view part) { return static_cast<std::uint8_t>(DecimalValue(part)); };
  return Rgb(byte(red), byte(green), byte(blue));
}

void InvokeCallback(int id, const std::vector<std::string>& args, CCallbackHandler& handler) {
  static const std::string kEmpty;
  const auto arg = [&args](std::size_t index) -> const std::string& {
    return index < args.size() ? args[index] : kEmpty;
  };
  switch (id) {
    case kAltUserInfo: handler.AltUserInfo(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5)); break;
    case kClose: handler.Close(); break;
    case kViewMsg: handler.ViewMsg(arg(0), arg(1)); break;
    case kUserLogin:
      handler.UserLogin(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), arg(8), arg(9),
                        arg(10), arg(11));
      break;
    case kSendMessage: handler.SendMessage(arg(0)); break;
    case kResizeMdlg: handler.ResizeMdlg(); break;
    case kDeleteUserInfo: handler.DeleteUserInfo(arg(0)); break;
    case kRepeatLoginCheck: handler.RepeatLoginCheck(arg(0)); break;
    case kReLogin: handler.ReLogin(); break;
    case kLogining: handler.Logining(); break;
    case kStopLogining: handler.StopLogining(); break;
    case kUpdate: handler.Update(); break;
    case kHideTip: handler.HideTip(); break;
    case kMouseDown: handler.MouseDown(arg(0), arg(1), arg(2)); break;
    case kMouseUp: handler.MouseUp(arg(0)); break;
    case kMouseMove: handler.MouseMove(arg(0), arg(1), arg(2)); break;
    case kCutPic: handler.CutPic(); break;
    case kCutPicAct: handler.CutPicAct(arg(0)); break;
    case kCutSet: handler.CutSet(arg(0), DecimalValue(arg(1))); break;
    case kVisitor: handler.Visitor(arg(0), arg(1)); break;
    case kImgView: handler.ImgView(arg(0), arg(1)); break;
    case kCutPicDraw:
      // The page passes (value, colour, tool); the handler takes (tool, colour, value).
      handler.CutPicDraw(DecimalValue(arg(2)), ColourFromText(arg(1)), DecimalValue(arg(0)));
      break;
    case kCommonAct:
      if (arg(1) == "tip_close") {
        handler.CloseSystemTip();
      } else if (arg(1) == "tip_sys") {
        handler.ShowSystemTip(arg(0));
      }
      break;
    default: break;
  }
}

CExternalDispatch::CExternalDispatch(std::string local_page_folder, std::vector<std::string> local_pages,
                                     std::string server_base)
    : local_page_folder_(std::move(local_page_folder)),
      local_pages_(std::move(local_pages)),
      server_base_(std::move(server_base)) {}

void CExternalDispatch::PublishTo(platform::Browser& browser) const {
  std::vector<platform::PageCallback> callbacks;
  for (const CallbackName& entry : CallbackTable()) callbacks.push_back({std::string(entry.name), entry.id});
  // Match patterns name a host without its port; IsTrusted checks the whole address of each call.
  std::vector<std::string> patterns{FileUrl(local_page_folder_) + "*"};
  if (const auto server = SplitUrl(server_base_)) patterns.push_back(server->scheme + "://" + server->host + "/*");
  browser.PublishExternal(callbacks, patterns);
}

bool CExternalDispatch::IsTrusted(const std::string& url) const {
  if (IsServerAddress(url, server_base_, "/")) return true;
  for (const std::string& page : local_pages_) {
    if (IsLocalPage(url, page)) return true;
  }
  return false;
}

void CExternalDispatch::OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) {
  if (!handler_ || !IsTrusted(page_url)) return;
  InvokeCallback(id, args, *handler_);
}

}  // namespace quenta
