#include "chat/messaging.h"

#include "util/text_codec.h"

namespace quenta::service {

namespace {

// The other member of a conversation, by the number a form gave.
Result<Account> OtherMember(Database::Use& use, const Account& member, const std::string& number,
                            const char* field) {
  const auto parsed = ParseCount(number);
  if (!parsed || *parsed == member.number) return Failure{400, std::string(field) + " is not another member"};
  auto other = FindMember(use, *parsed);
  if (!other) return other.failure();
  if (!*other) return Failure{400, std::string(field) + " is not another member"};
  return std::move(**other);
}

}  // namespace

Result<Message> SendMessage(Database& database, const Addresses& addresses, const Account& sender,
                            const Outgoing& outgoing, const std::string& now) {
  const std::string kind = outgoing.kind.empty() ? "text" : outgoing.kind;
  if (kind != "text" && kind != "image") return Failure{400, "kind is text or image"};
  if (outgoing.text.empty()) return Failure{400, "the text is empty"};
  if (outgoing.text.size() > kMaxMessageBytes) return Failure{400, "the text is too long"};
  if (kind == "image" && !addresses.IsPicture(outgoing.text)) {
    return Failure{400, "an image is an address on this service's image server"};
  }
  Database::Use use = database.Lock();
  const auto recipient = OtherMember(use, sender, outgoing.to, "to");
  if (!recipient) return recipient.failure();
  return AddMessage(use, sender.number, recipient->number, kind, outgoing.text, now);
}

Result<std::vector<Message>> ReadConversation(Database& database, const Account& member, const std::string& with,
                                              const std::string& after) {
  const auto after_id = after.empty() ? std::optional<long long>(0) : ParseCount(after);
  if (!after_id) return Failure{400, "after is not a message id"};
  Database::Use use = database.Lock();
  const auto other = OtherMember(use, member, with, "with");
  if (!other) return other.failure();
  auto messages = Conversation(use, member.number, other->number, *after_id, kMessagesPerPage);
  if (!messages) return messages.failure();
  if (!messages->empty()) {
    if (Status read = MarkRead(use, other->number, member.number, messages->back().id); !read) return read.failure();
  }
  return messages;
}

}  // namespace quenta::service
