// Member addresses: the handler runs only for a live session named by SS_ID in the query.
#pragma once

#include <httplib.h>

#include <functional>

#include "server/context.h"
#include "store/accounts.h"
#include "util/result.h"
#include "util/text_codec.h"

namespace quenta::service {

// The member whose live session the query's SS_ID names; 401 otherwise.
Result<Account> SessionMember(Context& context, const FormFields& query);

using MemberHandler = std::function<void(const httplib::Request&, httplib::Response&, const FormFields& query,
                                         const Account& member)>;

// Answers 401 {"error"} itself without a live session (400 for an undecodable query).
httplib::Server::Handler ForMember(Context& context, MemberHandler handler);

// The same for a member's form: its body is read only for a live session, and only within the
// limit (413); the handler finds it in request.body.
httplib::Server::HandlerWithContentReader ForMemberWithBody(Context& context, std::size_t limit,
                                                            MemberHandler handler);

// The same for pages: the 403 page instead of the JSON answer.
httplib::Server::Handler PageForMember(Context& context, MemberHandler handler);

}  // namespace quenta::service
