/*
 * Registers the chat API addresses on an httplib server: the sync address, the login address, the
 * member addresses and the public addresses. Every handler captures the same Context by reference
 * and reaches its database, address builder, rate budgets and login tracker through it. Member
 * handlers run inside ForMember or ForMemberWithBody, so they only ever see the account of a live
 * session. Most handlers lock the database for one request through Lock() and turn a Failure into
 * its status and message. The public page route also records a website visit and sets a visitor
 * cookie that lasts a year.
 */
#include <ctime>

#include "chat/login.h"
#include "chat/messaging.h"
#include "chat/settings.h"
#include "chat/sync.h"
#include "chat/visits.h"
#include "routes/member_routes.h"
#include "routes/replies.h"
#include "routes/request_body.h"
#include "routes/routes.h"
#include "routes/views.h"
#include "server/limits.h"
#include "store/messages.h"
#include "store/sessions.h"
#include "store/visitors.h"
#include "sync/sync_answer.h"
#include "util/local_time.h"
#include "util/text_codec.h"
#include "web/client_queries.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

// Cookie carrying the visitor's name, so a returning browser can be recorded as the same visitor
// again.
constexpr char kVisitorCookie[] = "qv_visitor";
// One year in seconds: 365 × 86,400 = 31,536,000, sent as the cookie's Max-Age.
constexpr int kVisitorCookieSeconds = 365 * 24 * 60 * 60;

// The client's own login page is a local file, whose requests carry "Origin: null". That origin,
// and only that one, may read the login answer.
bool FromLocalLoginPage(const httplib::Request& request) {
  // Exactly one Origin header is required. A request with no Origin, or with two Origin headers
  // where one is "null", does not count as the local page.
  return request.get_header_value_count("Origin") == 1 && request.get_header_value("Origin") == "null";
}

// Only the local login page gets the CORS header; any other origin gets none, so its browser
// withholds the answer. Vary: Origin keeps a cache from serving this answer to another origin.
void AllowLocalLoginPage(const httplib::Request& request, httplib::Response& response) {
  if (!FromLocalLoginPage(request)) return;
  response.set_header("Access-Control-Allow-Origin", "null");
  response.set_header("Vary", "Origin");
}

void AddSync(httplib::Server& server, Context& context) {
  // The page inside the client posts its values: asking one address all along keeps the web view
  // from holding on to something for every address it has fetched (the idle time makes each new).
  const auto sync = [&context](const httplib::Request& request, httplib::Response& response) {
    // Each step's failure is answered as plain text with its own status and a trailing newline,
    // not as JSON like the member addresses.
    const auto values = QueryAndFormText(request);
    if (!values) return ReplyText(response, values.failure().status, values.failure().message + "\n");
    const auto query = ParseSyncQuery(*values);
    if (!query) return ReplyText(response, query.failure().status, query.failure().message + "\n");
    // SessionNow() supplies the clock that session checks use, the same one login uses.
    const auto answer = Synchronise(*context.database, context.addresses, *query, context.SessionNow());
    if (!answer) return ReplyText(response, answer.failure().status, answer.failure().message + "\n");
    ReplyText(response, 200, BuildSyncAnswer(*answer));
  };
  // GET passes the values in the query only. POST runs the same lambda after WithBody has read a
  // body of at most kMaxFormBody, and body failures are answered as text.
  server.Get("/chat/api/sync", sync);
  server.Post("/chat/api/sync", WithBody(kMaxFormBody, ReplyTextFailure, sync));
}

// 429 with the seconds to wait.
void ReplyTooMany(httplib::Response& response, const std::string& message, int seconds) {
  // The failure body is set first and Retry-After is added after it; a wait of 30 gives
  // "Retry-After: 30".
  ReplyFailure(response, {429, message});
  response.set_header("Retry-After", std::to_string(seconds));
}

void AddLogin(httplib::Server& server, Context& context) {
  const auto login = [&context](const httplib::Request& request, httplib::Response& response) {
    // The CORS headers are set before any check, so the local page can also read failure answers
    // such as 400 or 429.
    AllowLocalLoginPage(request, response);
    const auto form = FormBody(request);
    if (!form) return ReplyFailure(response, form.failure());
    const auto account = form->Get("account");
    const auto password = form->Get("password");
    if (!account || !password) return ReplyFailure(response, {400, "account and password are needed"});
    // The wait is keyed by both the remote address and the account, and it is checked before the
    // password is tried. While it is positive, no login attempt reaches LogIn.
    if (const int wait = context.logins->SecondsToWait(request.remote_addr, *account); wait > 0) {
      return ReplyTooMany(response, "too many failed logins; try again later", wait);
    }
    // LogIn gets the same remote address and account that SecondsToWait is keyed by.
    const auto login = context.logins->LogIn(*context.database, request.remote_addr, *account, *password,
                                             context.SessionNow());
    if (!login) return ReplyFailure(response, login.failure());
    nlohmann::json answer = MemberView(login->account, context.addresses);
    // The client's login callback decodes the nickname itself.
    answer["nickname"] = PercentEncode(login->account.nickname);
    answer["sessionId"] = login->session_id;
    ReplyJson(response, answer);
  };
  // The body is read whole, up to kMaxFormBody, before the lambda runs; failures are answered as
  // JSON.
  server.Post("/chat/api/login", WithBody(kMaxFormBody, ReplyFailure, login));
  // The preflight answers 403 to any origin but the local page. The local page gets 204, allowing
  // POST with a Content-Type header, which its form post needs.
  server.Options("/chat/api/login", [](const httplib::Request& request, httplib::Response& response) {
    if (!FromLocalLoginPage(request)) return ReplyText(response, 403, "cross-origin requests are not allowed\n");
    AllowLocalLoginPage(request, response);
    response.set_header("Access-Control-Allow-Methods", "POST");
    response.set_header("Access-Control-Allow-Headers", "Content-Type");
    response.status = 204;
  });
}

void AddMemberAddresses(httplib::Server& server, Context& context) {
  server.Get("/chat/api/me", ForMember(context, [&context](const auto&, auto& response, const auto&,
                                                             const Account& member) {
               ReplyJson(response, MemberView(member, context.addresses));
             }));

  server.Get("/chat/api/contacts", ForMember(context, [&context](const auto&, auto& response, const auto&,
                                                                   const Account& member) {
               // The lock lives as `use` until the lambda returns, so it covers both the read and
               // building the reply.
               auto use = context.database->Lock();
               const auto contacts = Contacts(use, member.number);
               if (!contacts) return ReplyFailure(response, contacts.failure());
               nlohmann::json list = nlohmann::json::array();
               for (const Contact& contact : *contacts) list.push_back(ContactView(contact, context.addresses));
               ReplyJson(response, list);
             }));

  server.Get("/chat/api/messages", ForMember(context, [&context](const auto&, auto& response,
                                                                   const FormFields& query, const Account& member) {
               // A missing "with" or "after" is passed as an empty string; ReadConversation
               // decides what an empty value means.
               const auto messages = ReadConversation(*context.database, member, query.Get("with").value_or(""),
                                                      query.Get("after").value_or(""));
               if (!messages) return ReplyFailure(response, messages.failure());
               nlohmann::json list = nlohmann::json::array();
               for (const Message& message : *messages) list.push_back(MessageView(message));
               ReplyJson(response, list);
             }));

  // The session is checked before the body is read, and the body may hold at most kMaxMessageBody
  // bytes.
  server.Post("/chat/api/send", ForMemberWithBody(context, kMaxMessageBody, [&context](const httplib::Request& request,
                                                                                       auto& response, const auto&,
                                                                                       const Account& member) {
                const auto form = FormBody(request);
                if (!form) return ReplyFailure(response, form.failure());
                const Outgoing outgoing{form->Get("to").value_or(""), form->Get("text").value_or(""),
                                        form->Get("kind").value_or("")};
                // The message is stamped with the server's local time, not with SessionNow(). The
                // reply returns that time along with the new id.
                const auto sent = SendMessage(*context.database, context.addresses, member, outgoing,
                                              LocalTimeText(std::time(nullptr)));
                if (!sent) return ReplyFailure(response, sent.failure());
                ReplyJson(response, {{"id", sent->id}, {"time", sent->time}});
              }));

  server.Post("/chat/api/settings", ForMemberWithBody(context, kMaxFormBody, [&context](const httplib::Request& request,
                                                                                        auto& response, const auto&,
                                                                                        const Account& member) {
                const auto form = FormBody(request);
                if (!form) return ReplyFailure(response, form.failure());
                // ChangeSettings returns the updated account, which is answered in the same view
                // as /chat/api/me.
                const auto changed = ChangeSettings(*context.database, context.pictures, member, *form);
                if (!changed) return ReplyFailure(response, changed.failure());
                ReplyJson(response, MemberView(*changed, context.addresses));
              }));

  server.Get("/chat/api/visitors", ForMember(context, [&context](const auto&, auto& response, const auto&,
                                                                   const Account& member) {
               auto use = context.database->Lock();
               const auto visitors = VisitorsOf(use, member.number);
               if (!visitors) return ReplyFailure(response, visitors.failure());
               nlohmann::json list = nlohmann::json::array();
               for (const VisitorSummary& visitor : *visitors) list.push_back(VisitorView(visitor));
               ReplyJson(response, list);
             }));

  server.Get("/chat/api/notice", ForMember(context, [&context](const auto&, auto& response,
                                                                 const FormFields& query, const Account& member) {
               // A missing id becomes an empty string, which ParseCount refuses, so the answer is
               // 400.
               const auto id = ParseCount(query.Get("id").value_or(""));
               if (!id) return ReplyFailure(response, {400, "id is not a message id"});
               auto use = context.database->Lock();
               // The notice is looked up by id and by the member's number. A notice sent to
               // someone else therefore gets the same 404 as one that does not exist.
               const auto notice = FindNotice(use, *id, member.number);
               if (!notice) return ReplyFailure(response, notice.failure());
               if (!*notice) return ReplyFailure(response, {404, "no such notice for you"});
               ReplyJson(response, {{"id", (*notice)->id}, {"text", (*notice)->text}, {"time", (*notice)->time}});
             }));

  // The notice's page was closed: the session may be given the next notice.
  server.Post("/chat/api/notice/close",
              ForMemberWithBody(context, kMaxFormBody, [&context](const httplib::Request& request, auto& response,
                                                                  const FormFields& query, const Account&) {
                const auto form = FormBody(request);
                if (!form) return ReplyFailure(response, form.failure());
                const auto id = ParseCount(form->Get("id").value_or(""));
                if (!id) return ReplyFailure(response, {400, "id is not a message id"});
                auto use = context.database->Lock();
                // The session id comes from the query, the same SS_ID that ForMemberWithBody
                // checked; the notice id comes from the form body.
                const auto closed = CloseNotice(use, query.Get("SS_ID").value_or(""), *id);
                if (!closed) return ReplyFailure(response, closed.failure());
                // "closed" carries CloseNotice's own answer, which may be negative while the reply
                // is still 200.
                ReplyJson(response, {{"closed", *closed}});
              }));
}

void AddPublicAddresses(httplib::Server& server, Context& context) {
  // No session is needed. The answer lists each preset picture name with its logo address, in the
  // order presets() gives.
  server.Get("/chat/api/avatars", [&context](const httplib::Request&, httplib::Response& response) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& name : context.pictures.presets()) {
      list.push_back({{"name", name}, {"logo", context.addresses.Logo(name)}});
    }
    ReplyJson(response, list);
  });

  // No session is needed, and only the nickname and logo address are given out. An unknown account
  // is 404, and a missing account field is 400.
  server.Get("/api/public/user", [&context](const httplib::Request& request, httplib::Response& response) {
    const auto query = QueryFields(request);
    if (!query) return ReplyFailure(response, query.failure());
    const auto account = query->Get("account");
    if (!account) return ReplyFailure(response, {400, "account is needed"});
    auto use = context.database->Lock();
    const auto found = FindAccount(use, *account);
    if (!found) return ReplyFailure(response, found.failure());
    if (!*found) return ReplyFailure(response, {404, "no such account"});
    ReplyJson(response, {{"nickname", (*found)->nickname}, {"logo", context.addresses.Logo((*found)->logo)}});
  });

  // Every load of a member's public page is a website visit of that member.
  server.Get(R"(/u/([^/]+))", [&context](const httplib::Request& request, httplib::Response& response) {
    // The account is taken from the path as it stands. RecordVisit answers 404 for an unknown
    // account and 400 for text it refuses.
    const std::string account = request.matches[1];
    // Each visit becomes a popup at the member's client: a burst of reloads must not.
    if (!context.visits->Take(request.remote_addr, account, RateBudget::Clock::now())) {
      return ReplyText(response, 429, "too many visits; try again later\n");
    }
    std::optional<std::int64_t> visitor;
    // Without the cookie, or when VisitorNumber yields nothing, RecordVisit is asked for a new
    // visitor.
    if (const auto cookie = CookieValue(request, kVisitorCookie)) visitor = VisitorNumber(*cookie);
    // The visitor's address is the remote address, and the place is always empty on this route.
    const auto recorded = RecordVisit(*context.database, account, visitor, request.remote_addr, "",
                                      LocalTimeText(std::time(nullptr)));
    if (!recorded) return ReplyText(response, recorded.failure().status, recorded.failure().message + "\n");
    // The cookie is sent again on every visit, which renews its year. It names the visitor
    // RecordVisit returned, which may be a new one rather than the cookie's old one.
    response.set_header("Set-Cookie", std::string(kVisitorCookie) + "=" + VisitorName(*recorded) +
                                          "; Path=/; Max-Age=" + std::to_string(kVisitorCookieSeconds) +
                                          "; HttpOnly; SameSite=Lax");
    // The page is served only after the visit was recorded. A failure answers plain text instead
    // of the page.
    ReplyFile(response, context.www / "user.html");
  });
}

}  // namespace

// The Context must outlive the server, because every registered handler captures it by reference.
void AddApiRoutes(httplib::Server& server, Context& context) {
  AddSync(server, context);
  AddLogin(server, context);
  AddMemberAddresses(server, context);
  AddPublicAddresses(server, context);
}

}  // namespace quenta::service
