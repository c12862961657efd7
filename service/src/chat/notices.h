// System notices (from kSystemSender) and ending sessions by hand: what the development addresses
// do on behalf of an operator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/database.h"

namespace quenta::service {

// To the account, or to every account when it is empty; the new message ids. 400 for an unknown
// account or an empty or too long text.
Result<std::vector<std::int64_t>> SendNotice(Database& database, const std::string& account, const std::string& text,
                                             const std::string& now);

// Ends the account's live sessions as "logged in at another terminal"; how many. 400 for an
// unknown account.
Result<int> EndSessionsOf(Database& database, const std::string& account);

}  // namespace quenta::service
