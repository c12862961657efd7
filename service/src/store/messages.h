// Chat messages and system notices (a message from kSystemSender), one row per recipient.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/accounts.h"
#include "store/database.h"

namespace quenta::service {

struct Message {
  std::int64_t id = 0;
  std::int64_t sender = 0;
  std::int64_t recipient = 0;
  std::string kind;  // "text" or "image"
  std::string text;
  std::string time;
};

Result<Message> AddMessage(Database::Use& use, std::int64_t sender, std::int64_t recipient,
                           const std::string& kind, const std::string& text, const std::string& now);

// Between two members, newer than `after`, oldest first, at most `limit`.
Result<std::vector<Message>> Conversation(Database::Use& use, std::int64_t member, std::int64_t other,
                                          std::int64_t after, int limit);
// Marks what `sender` sent `recipient` up to message `up_to` as read.
Status MarkRead(Database::Use& use, std::int64_t sender, std::int64_t recipient, std::int64_t up_to);

// The oldest chat message to the member newer than `after`; system notices go their own way
// (store/notices.h).
Result<std::optional<Message>> NextChatMessageTo(Database::Use& use, std::int64_t member, std::int64_t after);
// The oldest system notice to the member that no session has been given yet.
Result<std::optional<Message>> OldestUnreadNotice(Database::Use& use, std::int64_t member);
// The newest id of a message to the member; 0 when there is none.
Result<std::int64_t> NewestMessageTo(Database::Use& use, std::int64_t member);

// A system notice to the member.
Result<std::optional<Message>> FindNotice(Database::Use& use, std::int64_t id, std::int64_t member);

struct Contact {
  Account account;
  std::int64_t unread = 0;
  std::optional<Message> last;  // the newest message between the two
};

// Every other account, the most recent conversation first, then by member number.
Result<std::vector<Contact>> Contacts(Database::Use& use, std::int64_t member);

}  // namespace quenta::service
