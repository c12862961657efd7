#include "chat/notices.h"

#include "chat/messaging.h"
#include "store/accounts.h"
#include "store/messages.h"
#include "store/sessions.h"
#include "sync/sync_answer.h"

namespace quenta::service {

namespace {

Result<Account> Named(Database::Use& use, const std::string& account) {
  auto found = FindAccount(use, account);
  if (!found) return found.failure();
  if (!*found) return Failure{400, "no such account"};
  return std::move(**found);
}

}  // namespace

Result<std::vector<std::int64_t>> SendNotice(Database& database, const std::string& account, const std::string& text,
                                             const std::string& now) {
  if (text.empty() || text.size() > kMaxMessageBytes) return Failure{400, "text: 1 to 16384 bytes"};
  Database::Use use = database.Lock();
  std::vector<Account> recipients;
  if (account.empty()) {
    auto all = AllAccounts(use);
    if (!all) return all.failure();
    recipients = std::move(*all);
  } else {
    auto one = Named(use, account);
    if (!one) return one.failure();
    recipients.push_back(std::move(*one));
  }
  Transaction transaction(use);
  std::vector<std::int64_t> ids;
  for (const Account& recipient : recipients) {
    const auto message = AddMessage(use, kSystemSender, recipient.number, "text", text, now);
    if (!message) return message.failure();
    ids.push_back(message->id);
  }
  if (!transaction.Commit()) return DatabaseFailure();
  return ids;
}

Result<int> EndSessionsOf(Database& database, const std::string& account) {
  Database::Use use = database.Lock();
  const auto member = Named(use, account);
  if (!member) return member.failure();
  return EndLiveSessions(use, member->number);
}

}  // namespace quenta::service
