#include <ctime>

#include "chat/notices.h"
#include "chat/visits.h"
#include "routes/replies.h"
#include "routes/routes.h"
#include "setup/publishing.h"
#include "store/visitors.h"
#include "util/local_time.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

std::string Now() { return LocalTimeText(std::time(nullptr)); }

// A form handler that answers a failed form itself.
httplib::Server::Handler WithForm(std::function<void(const FormFields&, httplib::Response&)> handler) {
  return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    const auto form = FormBody(request);
    if (!form) return ReplyFailure(response, form.failure());
    handler(*form, response);
  };
}

}  // namespace

void AddDevRoutes(httplib::Server& server, Context& context) {
  server.Post("/dev/visitor", WithForm([&context](const FormFields& form, httplib::Response& response) {
                const auto visitor = RecordVisit(*context.database, form.Get("account").value_or(""), std::nullopt,
                                                 form.Get("address").value_or(""), form.Get("place").value_or(""),
                                                 Now());
                if (!visitor) return ReplyFailure(response, visitor.failure());
                ReplyJson(response, {{"visitor", VisitorName(*visitor)}});
              }));

  server.Post("/dev/notice", WithForm([&context](const FormFields& form, httplib::Response& response) {
                const auto ids = SendNotice(*context.database, form.Get("account").value_or(""),
                                            form.Get("text").value_or(""), Now());
                if (!ids) return ReplyFailure(response, ids.failure());
                ReplyJson(response, {{"ids", *ids}});
              }));

  server.Post("/dev/end-session", WithForm([&context](const FormFields& form, httplib::Response& response) {
                const auto ended = EndSessionsOf(*context.database, form.Get("account").value_or(""));
                if (!ended) return ReplyFailure(response, ended.failure());
                ReplyJson(response, {{"ended", *ended}});
              }));

  server.Post("/dev/publish", [&context](const httplib::Request& request, httplib::Response& response) {
    if (!context.signing_key) return ReplyFailure(response, {409, "start the service with --signing-key to publish"});
    const auto query = QueryFields(request);
    if (!query) return ReplyFailure(response, query.failure());
    const auto published = Publish(*context.database, context.setup, *context.signing_key, context.addresses,
                                   query->Get("version").value_or(""), query->Get("name").value_or(""),
                                   request.body, Now());
    if (!published) return ReplyFailure(response, published.failure());
    ReplyJson(response, {{"url", published->url}, {"signature", published->signature}});
  });
}

}  // namespace quenta::service
