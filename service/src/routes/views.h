// The JSON objects of the member addresses. Member numbers are strings (as in the login answer),
// message ids and counts are numbers.
#pragma once

#include <nlohmann/json.hpp>

#include "server/addresses.h"
#include "store/accounts.h"
#include "store/messages.h"
#include "store/visitors.h"

namespace quenta::service {

// {"memberNumber","account","nickname","logo","msgSound","msgPopup","visitSound","visitPopup"}
nlohmann::json MemberView(const Account& account, const Addresses& addresses);
// {"id","from","to","kind","text","time"}
nlohmann::json MessageView(const Message& message);
// {"memberNumber","account","nickname","logo","unread","last":{"id","kind","text","time"}|null}
nlohmann::json ContactView(const Contact& contact, const Addresses& addresses);
// {"id","address","place","time","visits"}
nlohmann::json VisitorView(const VisitorSummary& visitor);

}  // namespace quenta::service
