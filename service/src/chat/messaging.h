// Sending chat messages and reading a conversation.
#pragma once

#include <string>
#include <vector>

#include "server/addresses.h"
#include "store/accounts.h"
#include "store/database.h"
#include "store/messages.h"

namespace quenta::service {

inline constexpr std::size_t kMaxMessageBytes = 16 * 1024;
inline constexpr int kMessagesPerPage = 200;

// The form of /chat/api/send, as sent.
struct Outgoing {
  std::string to;    // a member number
  std::string text;
  std::string kind;  // "text" (also when empty) or "image"
};

// 400 for an empty or too long text, an unknown or own `to`, an unknown kind, or an image that is
// not on our image server.
Result<Message> SendMessage(Database& database, const Addresses& addresses, const Account& sender,
                            const Outgoing& outgoing, const std::string& now);

// The messages between the member and `with` newer than `after` (oldest first, at most
// kMessagesPerPage); what `with` sent among them is now read. 400 for an unknown member.
Result<std::vector<Message>> ReadConversation(Database& database, const Account& member, const std::string& with,
                                              const std::string& after);

}  // namespace quenta::service
