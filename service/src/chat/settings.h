// A member changing its own nickname, logo and notification settings.
#pragma once

#include "server/pictures.h"
#include "store/accounts.h"
#include "store/database.h"
#include "util/text_codec.h"

namespace quenta::service {

inline constexpr std::size_t kMaxNicknameBytes = 64;

// Any of nickname, logo (a preset), msgSound, msgPopup, visitSound, visitPopup (each 1, 2 or 3);
// the saved account. 400 on a bad value, and then nothing changes.
Result<Account> ChangeSettings(Database& database, const Pictures& pictures, Account member,
                               const FormFields& form);

}  // namespace quenta::service
