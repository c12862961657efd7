/*
 * Implements the session gate for member addresses. Caller decodes the query and resolves its
 * SS_ID through SessionMember, and each wrapper runs its handler only when that succeeds.
 * ForMember and ForMemberWithBody answer failures as JSON through ReplyFailure, and
 * ForMemberWithBody reads the body only after the session passed. PageForMember answers failures
 * as text, or with the no-session page for a 401.
 */
#include "routes/member_routes.h"

#include "routes/replies.h"
#include "routes/request_body.h"
#include "store/sessions.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

// The same 401 covers a missing SS_ID and a session that is not live.
Failure NoSession() { return {401, "no live session: log in again"}; }

struct MemberCall {
  FormFields query;
  Account member;
};

// The query and the member of a live session it names.
Result<MemberCall> Caller(Context& context, const httplib::Request& request) {
  auto query = QueryFields(request);
  if (!query) return query.failure();
  auto member = SessionMember(context, *query);
  if (!member) return member.failure();
  // The query and account are moved into the result rather than copied.
  return MemberCall{std::move(*query), std::move(*member)};
}

}  // namespace

Result<Account> SessionMember(Context& context, const FormFields& query) {
  const auto session_id = query.Get("SS_ID");
  if (!session_id) return NoSession();
  // The lock lives only until this function returns, so the handler runs without it.
  Database::Use use = context.database->Lock();
  // A lookup failure passes through with its own status; an empty answer becomes 401.
  auto member = LiveSessionMember(use, *session_id, context.SessionNow());
  if (!member) return member.failure();
  if (!*member) return NoSession();
  return std::move(**member);
}

httplib::Server::Handler ForMember(Context& context, MemberHandler handler) {
  return [&context, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    const auto caller = Caller(context, request);
    if (!caller) return ReplyFailure(response, caller.failure());
    handler(request, response, caller->query, caller->member);
  };
}

httplib::Server::HandlerWithContentReader ForMemberWithBody(Context& context, std::size_t limit,
                                                            MemberHandler handler) {
  return [&context, limit, handler = std::move(handler)](const httplib::Request& request,
                                                         httplib::Response& response,
                                                         const httplib::ContentReader& reader) {
    const auto caller = Caller(context, request);
    if (!caller) return ReplyFailure(response, caller.failure());
    // The body is read into request.body only within the limit, and only after the caller passed
    // the session check.
    if (Status read = ReadBodyIntoRequest(request, reader, limit); !read) return ReplyFailure(response, read.failure());
    handler(request, response, caller->query, caller->member);
  };
}

httplib::Server::Handler PageForMember(Context& context, MemberHandler handler) {
  return [&context, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    const auto query = QueryFields(request);
    if (!query) return ReplyText(response, 400, query.failure().message);
    const auto member = SessionMember(context, *query);
    if (!member) {
      // Only a 401 becomes the no-session page; any other failure is answered as text.
      if (member.failure().status == 401) return ReplyNoSessionPage(response);
      return ReplyText(response, member.failure().status, member.failure().message);
    }
    handler(request, response, *query, *member);
  };
}

}  // namespace quenta::service
