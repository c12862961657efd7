#include "server/seed.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "store/accounts.h"
#include "util/passwords.h"
#include "util/text_codec.h"

namespace quenta::service {

namespace {

std::string StringField(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

Result<std::vector<SeedAccount>> ReadSeed(const std::string& file, const Pictures& pictures) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failure{500, "cannot read the seed file " + file};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const nlohmann::json seed = nlohmann::json::parse(text, nullptr, false);
  if (seed.is_discarded() || !seed.is_object() || !seed.contains("accounts") || !seed["accounts"].is_array()) {
    return Failure{500, file + ": not a seed file ({\"accounts\": [...]})"};
  }
  std::vector<SeedAccount> accounts;
  for (const nlohmann::json& entry : seed["accounts"]) {
    if (!entry.is_object()) return Failure{500, file + ": an account is not an object"};
    SeedAccount account{StringField(entry, "account"), StringField(entry, "password"),
                        StringField(entry, "nickname"), StringField(entry, "logo")};
    if (!IsAccountName(account.account) || account.password.empty() || account.nickname.empty() ||
        !IsUtf8(account.nickname) || !pictures.IsPreset(account.logo)) {
      return Failure{500, file + ": account \"" + account.account +
                              "\" needs a valid account name, a password, a nickname and a preset logo"};
    }
    accounts.push_back(std::move(account));
  }
  return accounts;
}

Result<bool> SeedWhenEmpty(Database& database, const std::vector<SeedAccount>& accounts) {
  {
    Database::Use use = database.Lock();
    const auto has = HasAccounts(use);
    if (!has) return has.failure();
    if (*has) return false;
  }
  // Hashing is slow on purpose; nothing else runs yet, but keep the lock out of it all the same.
  std::vector<NewAccount> added;
  for (const SeedAccount& account : accounts) {
    auto hash = HashPassword(account.password);
    if (!hash) return hash.failure();
    added.push_back(NewAccount{account.account, std::move(*hash), account.nickname, account.logo});
  }
  Database::Use use = database.Lock();
  Transaction transaction(use);
  for (const NewAccount& account : added) {
    if (Status status = AddAccount(use, account); !status) return status.failure();
  }
  if (!transaction.Commit()) return DatabaseFailure();
  return true;
}

}  // namespace quenta::service
