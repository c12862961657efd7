/*
 * Registers the development POST addresses: recording a visitor, sending a notice, ending an
 * account's sessions and publishing a setup file. Each goes through ForDevelopment, which answers
 * 403, before reading the body, when the browser reports that the request comes from another
 * origin's page. After that check the body is read whole up to a limit. WithForm then decodes that
 * body as a form and answers its failures. Every time stamp comes from Now(), the server's local
 * time.
 */
#include <ctime>

#include "chat/notices.h"
#include "chat/visits.h"
#include "routes/replies.h"
#include "routes/request_body.h"
#include "routes/routes.h"
#include "server/limits.h"
#include "setup/publishing.h"
#include "store/visitors.h"
#include "util/local_time.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

std::string Now() { return LocalTimeText(std::time(nullptr)); }

// True when the browser says the request comes from a page of another origin. A page anywhere
// may send a simple form POST to a service on this machine; its browser names the page's origin in
// Origin, and says in Sec-Fetch-Site whether it is this site's. Tools and tests send neither.
bool FromAnotherOrigin(const httplib::Request& request, const Addresses& addresses) {
  // Only "same-origin" and "none" (a request the user started directly) pass. "same-site" and
  // "cross-site" are refused.
  if (request.has_header("Sec-Fetch-Site")) {
    const std::string site = request.get_header_value("Sec-Fetch-Site");
    if (site != "same-origin" && site != "none") return true;
  }
  // Every Origin header is compared with the service's web address, and any one that differs
  // refuses the request. A request with no Origin passes.
  const std::size_t origins = request.get_header_value_count("Origin");
  for (std::size_t i = 0; i < origins; ++i) {
    if (request.get_header_value("Origin", i) != addresses.web()) return true;
  }
  return false;
}

// A development address: refused (403) for another origin's page before its body is read; the
// body read whole up to the limit.
httplib::Server::HandlerWithContentReader ForDevelopment(Context& context, std::size_t limit,
                                                         httplib::Server::Handler handler) {
  // WithBody is built once, when the route is registered. The origin check runs before it, so a
  // refused request's body is never read.
  return [&context, with_body = WithBody(limit, ReplyFailure, std::move(handler))](
             const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
    if (FromAnotherOrigin(request, context.addresses)) {
      return ReplyFailure(response, {403, "development addresses take no requests from other sites' pages"});
    }
    with_body(request, response, reader);
  };
}

// A development form, its failures answered.
httplib::Server::HandlerWithContentReader WithForm(Context& context,
                                                   std::function<void(const FormFields&, httplib::Response&)> handler) {
  // Development forms may hold at most kMaxMessageBody bytes.
  return ForDevelopment(context, kMaxMessageBody,
                        [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
                          const auto form = FormBody(request);
                          if (!form) return ReplyFailure(response, form.failure());
                          handler(*form, response);
                        });
}

}  // namespace

void AddDevRoutes(httplib::Server& server, Context& context) {
  server.Post("/dev/visitor", WithForm(context, [&context](const FormFields& form, httplib::Response& response) {
                // With no visitor given, a new visitor is always recorded. A missing account,
                // address or place is passed as an empty string.
                const auto visitor = RecordVisit(*context.database, form.Get("account").value_or(""), std::nullopt,
                                                 form.Get("address").value_or(""), form.Get("place").value_or(""),
                                                 Now());
                if (!visitor) return ReplyFailure(response, visitor.failure());
                ReplyJson(response, {{"visitor", VisitorName(*visitor)}});
              }));

  server.Post("/dev/notice", WithForm(context, [&context](const FormFields& form, httplib::Response& response) {
                const auto ids = SendNotice(*context.database, form.Get("account").value_or(""),
                                            form.Get("text").value_or(""), Now());
                if (!ids) return ReplyFailure(response, ids.failure());
                ReplyJson(response, {{"ids", *ids}});
              }));

  // "ended" carries EndSessionsOf's answer for the named account.
  server.Post("/dev/end-session", WithForm(context, [&context](const FormFields& form, httplib::Response& response) {
                const auto ended = EndSessionsOf(*context.database, form.Get("account").value_or(""));
                if (!ended) return ReplyFailure(response, ended.failure());
                ReplyJson(response, {{"ended", *ended}});
              }));

  // Publishing reads the raw body, up to kMaxSetupBody, as the file's bytes; version and name come
  // from the query.
  server.Post("/dev/publish", ForDevelopment(context, kMaxSetupBody, [&context](const httplib::Request& request,
                                                                              httplib::Response& response) {
    // The 409 comes after the origin check and the body read, because ForDevelopment runs both
    // before this handler.
    if (!context.signing_key) return ReplyFailure(response, {409, "start the service with --signing-key to publish"});
    const auto query = QueryFields(request);
    if (!query) return ReplyFailure(response, query.failure());
    const auto published = Publish(*context.database, context.setup, *context.signing_key, context.addresses,
                                   query->Get("version").value_or(""), query->Get("name").value_or(""),
                                   request.body, Now());
    if (!published) return ReplyFailure(response, published.failure());
    ReplyJson(response, {{"url", published->url}, {"signature", published->signature}});
  }));
}

}  // namespace quenta::service
