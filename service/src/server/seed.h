// The demo accounts of a first start, from the seed file (the only place their passwords are
// written down):
//   {"accounts": [{"account": "1001", "password": "...", "nickname": "...", "logo": "avatar1"}, ...]}
#pragma once

#include <string>
#include <vector>

#include "server/pictures.h"
#include "store/database.h"

namespace quenta::service {

struct SeedAccount {
  std::string account;
  std::string password;
  std::string nickname;
  std::string logo;
};

// Every account checked: a valid account name, a password, a nickname, a preset logo.
Result<std::vector<SeedAccount>> ReadSeed(const std::string& file, const Pictures& pictures);

// Adds the accounts when the account table is empty; true when it did.
Result<bool> SeedWhenEmpty(Database& database, const std::vector<SeedAccount>& accounts);

}  // namespace quenta::service
