#include "chat/settings.h"

namespace quenta::service {

Result<Account> ChangeSettings(Database& database, const Pictures& pictures, Account member,
                               const FormFields& form) {
  if (const auto nickname = form.Get("nickname")) {
    if (nickname->empty() || nickname->size() > kMaxNicknameBytes || HasControlCharacters(*nickname)) {
      return Failure{400, "nickname: 1 to 64 bytes of text"};
    }
    member.nickname = *nickname;
  }
  if (const auto logo = form.Get("logo")) {
    if (!pictures.IsPreset(*logo)) return Failure{400, "logo: one of /chat/api/avatars"};
    member.logo = *logo;
  }
  const std::pair<const char*, int*> choices[] = {{"msgSound", &member.msg_sound},
                                                  {"msgPopup", &member.msg_popup},
                                                  {"visitSound", &member.visit_sound},
                                                  {"visitPopup", &member.visit_popup}};
  for (const auto& [name, setting] : choices) {
    if (const auto value = form.Get(name)) {
      if (*value != "1" && *value != "2" && *value != "3") return Failure{400, std::string(name) + ": 1, 2 or 3"};
      *setting = (*value)[0] - '0';
    }
  }
  Database::Use use = database.Lock();
  if (Status saved = SaveSettings(use, member); !saved) return saved.failure();
  return member;
}

}  // namespace quenta::service
