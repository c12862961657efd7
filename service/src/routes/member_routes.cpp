#include "routes/member_routes.h"

#include "routes/replies.h"
#include "store/sessions.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

Failure NoSession() { return {401, "no live session: log in again"}; }

}  // namespace

Result<Account> SessionMember(Database& database, const FormFields& query) {
  const auto session_id = query.Get("SS_ID");
  if (!session_id) return NoSession();
  Database::Use use = database.Lock();
  auto member = LiveSessionMember(use, *session_id);
  if (!member) return member.failure();
  if (!*member) return NoSession();
  return std::move(**member);
}

httplib::Server::Handler ForMember(Context& context, MemberHandler handler) {
  return [&context, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    const auto query = QueryFields(request);
    if (!query) return ReplyFailure(response, query.failure());
    const auto member = SessionMember(*context.database, *query);
    if (!member) return ReplyFailure(response, member.failure());
    handler(request, response, *query, *member);
  };
}

httplib::Server::Handler PageForMember(Context& context, MemberHandler handler) {
  return [&context, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    const auto query = QueryFields(request);
    if (!query) return ReplyText(response, 400, query.failure().message);
    const auto member = SessionMember(*context.database, *query);
    if (!member) {
      if (member.failure().status == 401) return ReplyNoSessionPage(response);
      return ReplyText(response, member.failure().status, member.failure().message);
    }
    handler(request, response, *query, *member);
  };
}

}  // namespace quenta::service
