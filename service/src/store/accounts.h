// The accounts table: who can log in, and each member's own settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace quenta::service {

struct Account {
  std::int64_t number = 0;  // the member number
  std::string account;      // the login name
  std::string nickname;
  std::string logo;  // a preset picture name
  int msg_sound = 1;
  int msg_popup = 1;
  int visit_sound = 1;
  int visit_popup = 1;
};

struct NewAccount {
  std::string account;
  std::string password_hash;
  std::string nickname;
  std::string logo;
};

// Digits, letters, '_', '-', '.'; 1 to 32 bytes; no leading dot (it names folders and files).
bool IsAccountName(std::string_view text);

Result<std::optional<Account>> FindAccount(Database::Use& use, std::string_view account);
Result<std::optional<Account>> FindMember(Database::Use& use, std::int64_t number);
// The account and its password hash, for a login.
Result<std::optional<std::pair<Account, std::string>>> FindLogin(Database::Use& use, std::string_view account);
// Every account, by member number.
Result<std::vector<Account>> AllAccounts(Database::Use& use);
Result<bool> HasAccounts(Database::Use& use);

Status AddAccount(Database::Use& use, const NewAccount& account);
// Saves nickname, logo and the four settings of account.number.
Status SaveSettings(Database::Use& use, const Account& account);

}  // namespace quenta::service
