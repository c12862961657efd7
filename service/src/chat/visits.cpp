#include "chat/visits.h"

#include "store/accounts.h"
#include "store/visitors.h"
#include "util/text_codec.h"

namespace quenta::service {

namespace {

bool IsVisitText(std::string_view text) {
  return text.size() <= kMaxVisitTextBytes && text.find_first_of("|*") == std::string_view::npos &&
         !HasControlCharacters(text);
}

}  // namespace

Result<std::int64_t> RecordVisit(Database& database, std::string_view account, std::optional<std::int64_t> visitor,
                                 const std::string& address, const std::string& place, const std::string& now) {
  if (address.empty() || !IsVisitText(address) || !IsVisitText(place)) {
    return Failure{400, "address (needed) and place: at most 100 bytes, no '|', '*' or control characters"};
  }
  Database::Use use = database.Lock();
  const auto member = FindAccount(use, account);
  if (!member) return member.failure();
  if (!*member) return Failure{404, "no such account"};
  Transaction transaction(use);
  if (visitor) {
    const auto exists = VisitorExists(use, *visitor);
    if (!exists) return exists.failure();
    if (!*exists) visitor.reset();
  }
  if (!visitor) {
    const auto created = NewVisitor(use, now);
    if (!created) return created.failure();
    visitor = *created;
  }
  const auto visit = AddVisit(use, (*member)->number, *visitor, address, place, now);
  if (!visit || !transaction.Commit()) return DatabaseFailure();
  return *visitor;
}

}  // namespace quenta::service
