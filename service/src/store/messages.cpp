/*
 * Queries and updates the messages table, where chat messages and system notices share rows and
 * notices have sender kSystemSender. Rows come back through Read in MESSAGE_COLUMNS order, and
 * single lookups give an empty optional when nothing matches. Contacts builds on AllAccounts,
 * adding per-pair unread counts and each pair's newest message.
 */
#include "store/messages.h"

#include <algorithm>

#include "sync/sync_answer.h"

namespace quenta::service {

namespace {

#define MESSAGE_COLUMNS "id, sender, recipient, kind, text, time"

Message Read(const Query& row) {
  return Message{row.Int(0), row.Int(1), row.Int(2), row.Text(3), row.Text(4), row.Text(5)};
}

Result<std::optional<Message>> One(Query& query) {
  if (query.Next()) return std::optional<Message>(Read(query));
  if (query.failed()) return DatabaseFailure();
  return std::optional<Message>();
}

Result<std::optional<Message>> Find(Database::Use& use, std::int64_t id) {
  Query query = use.Prepare("SELECT " MESSAGE_COLUMNS " FROM messages WHERE id = ?1");
  query.Bind(id);
  return One(query);
}

}  // namespace

Result<Message> AddMessage(Database::Use& use, std::int64_t sender, std::int64_t recipient,
                           const std::string& kind, const std::string& text, const std::string& now) {
  Query query = use.Prepare(
      "INSERT INTO messages (sender, recipient, kind, text, time) VALUES (?1, ?2, ?3, ?4, ?5)");
  query.Bind(sender).Bind(recipient).Bind(kind).Bind(text).Bind(now);
  if (!query.Run()) return DatabaseFailure();
  // LastInsertId is this insert's id because the Use holds the connection's lock until it goes.
  return Message{use.LastInsertId(), sender, recipient, kind, text, now};
}

Result<std::vector<Message>> Conversation(Database::Use& use, std::int64_t member, std::int64_t other,
                                          std::int64_t after, int limit) {
  Query query = use.Prepare(
      "SELECT " MESSAGE_COLUMNS " FROM messages"
      " WHERE ((sender = ?1 AND recipient = ?2) OR (sender = ?2 AND recipient = ?1)) AND id > ?3"
      " ORDER BY id LIMIT ?4");
  // Example: after 40 and limit 20 give the pair's next up to 20 messages with id above 40, both
  // directions mixed.
  query.Bind(member).Bind(other).Bind(after).Bind(limit);
  std::vector<Message> messages;
  while (query.Next()) messages.push_back(Read(query));
  if (query.failed()) return DatabaseFailure();
  return messages;
}

Status MarkRead(Database::Use& use, std::int64_t sender, std::int64_t recipient, std::int64_t up_to) {
  Query query = use.Prepare(
      "UPDATE messages SET read = 1 WHERE sender = ?1 AND recipient = ?2 AND id <= ?3 AND read = 0");
  query.Bind(sender).Bind(recipient).Bind(up_to);
  if (!query.Run()) return DatabaseFailure();
  return Done{};
}

Result<std::optional<Message>> NextChatMessageTo(Database::Use& use, std::int64_t member, std::int64_t after) {
  Query query = use.Prepare(
      "SELECT " MESSAGE_COLUMNS " FROM messages WHERE recipient = ?1 AND id > ?2 AND sender <> ?3"
      " ORDER BY id LIMIT 1");
  // Notices are left out here; OldestUnreadNotice picks them up by their read flag.
  query.Bind(member).Bind(after).Bind(kSystemSender);
  return One(query);
}

Result<std::optional<Message>> OldestUnreadNotice(Database::Use& use, std::int64_t member) {
  Query query = use.Prepare(
      "SELECT " MESSAGE_COLUMNS " FROM messages WHERE recipient = ?1 AND sender = ?2 AND read = 0"
      " ORDER BY id LIMIT 1");
  query.Bind(member).Bind(kSystemSender);
  return One(query);
}

Result<std::int64_t> NewestMessageTo(Database::Use& use, std::int64_t member) {
  // COALESCE turns the NULL of MAX over no rows into 0, so one row always comes back.
  Query query = use.Prepare("SELECT COALESCE(MAX(id), 0) FROM messages WHERE recipient = ?1");
  query.Bind(member);
  if (!query.Next()) return DatabaseFailure();
  return query.Int(0);
}

Result<std::optional<Message>> FindNotice(Database::Use& use, std::int64_t id, std::int64_t member) {
  Query query = use.Prepare(
      "SELECT " MESSAGE_COLUMNS " FROM messages WHERE id = ?1 AND recipient = ?2 AND sender = ?3");
  query.Bind(id).Bind(member).Bind(kSystemSender);
  return One(query);
}

Result<std::vector<Contact>> Contacts(Database::Use& use, std::int64_t member) {
  auto accounts = AllAccounts(use);
  if (!accounts) return accounts.failure();
  std::vector<Contact> contacts;
  for (Account& account : *accounts) {
    if (account.number == member) continue;
    Contact contact{std::move(account), 0, std::nullopt};
    std::int64_t last_id = 0;
    {
      // Scoped so this kept statement is reset before Find runs and before the next account reuses
      // it.
      Query query = use.Prepare(
          "SELECT (SELECT COUNT(*) FROM messages WHERE sender = ?2 AND recipient = ?1 AND read = 0),"
          " MAX((SELECT COALESCE(MAX(id), 0) FROM messages WHERE sender = ?1 AND recipient = ?2),"
          "     (SELECT COALESCE(MAX(id), 0) FROM messages WHERE sender = ?2 AND recipient = ?1))");
      // Column 0 counts unread messages from the other member to this one; column 1 is the newest
      // id either way, e.g. ids 12 sent and 30 received give 30, and 0 with no exchange.
      query.Bind(member).Bind(contact.account.number);
      if (!query.Next()) return DatabaseFailure();
      contact.unread = query.Int(0);
      last_id = query.Int(1);
    }
    // Fetching the row by id gives the contact its last message; with no exchange last stays
    // empty.
    if (last_id > 0) {
      auto last = Find(use, last_id);
      if (!last) return last.failure();
      contact.last = std::move(*last);
    }
    contacts.push_back(std::move(contact));
  }
  // Stable: members without a conversation keep their number order.
  std::stable_sort(contacts.begin(), contacts.end(), [](const Contact& a, const Contact& b) {
    // Newest message first, a missing one counting 0: last ids 30, 0 and 55 sort as 55, 30, 0.
    return (a.last ? a.last->id : 0) > (b.last ? b.last->id : 0);
  });
  return contacts;
}

}  // namespace quenta::service
