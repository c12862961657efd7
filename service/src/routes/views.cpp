/*
 * Builds the JSON objects the member routes return from store records. Member numbers and the four
 * notification settings become strings through std::to_string, while ids, counts and times stay as
 * the records hold them. Logos become public addresses through Addresses::Logo, and a visitor's id
 * comes from VisitorName.
 */
#include "routes/views.h"

namespace quenta::service {

nlohmann::json MemberView(const Account& account, const Addresses& addresses) {
  return {{"memberNumber", std::to_string(account.number)},
          {"account", account.account},
          {"nickname", account.nickname},
          {"logo", addresses.Logo(account.logo)},
          {"msgSound", std::to_string(account.msg_sound)},
          {"msgPopup", std::to_string(account.msg_popup)},
          {"visitSound", std::to_string(account.visit_sound)},
          {"visitPopup", std::to_string(account.visit_popup)}};
}

nlohmann::json MessageView(const Message& message) {
  return {{"id", message.id},
          {"from", std::to_string(message.sender)},
          {"to", std::to_string(message.recipient)},
          {"kind", message.kind},
          {"text", message.text},
          {"time", message.time}};
}

nlohmann::json ContactView(const Contact& contact, const Addresses& addresses) {
  // A contact without a last message gets JSON null for "last", not an empty object, so the key is
  // present either way.
  nlohmann::json last = nullptr;
  if (contact.last) {
    last = {{"id", contact.last->id},
            {"kind", contact.last->kind},
            {"text", contact.last->text},
            {"time", contact.last->time}};
  }
  return {{"memberNumber", std::to_string(contact.account.number)},
          {"account", contact.account.account},
          {"nickname", contact.account.nickname},
          {"logo", addresses.Logo(contact.account.logo)},
          {"unread", contact.unread},
          {"last", last}};
}

nlohmann::json VisitorView(const VisitorSummary& visitor) {
  return {{"id", VisitorName(visitor.visitor)},
          {"address", visitor.address},
          {"place", visitor.place},
          {"time", visitor.time},
          {"visits", visitor.visits}};
}

}  // namespace quenta::service
