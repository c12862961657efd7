/*
 * Registers the addresses the client and its pages use: the version check and hand-off report on
 * one POST, pages served only for a live session, the streamed picture upload, and downloads of
 * pictures and setup files. Handlers share the Context by reference. Pages check what their query
 * names, such as a member or a notice, before serving a fixed file from the www folder. The upload
 * checks the session from the query before any body byte is read, then spools the body to a file
 * that StoreUpload reads back.
 */
#include <ctime>

#include "chat/pictures_upload.h"
#include "routes/member_routes.h"
#include "routes/replies.h"
#include "routes/request_body.h"
#include "routes/routes.h"
#include "server/limits.h"
#include "setup/publishing.h"
#include "store/handoffs.h"
#include "store/messages.h"
#include "store/sessions.h"
#include "util/file_names.h"
#include "util/files.h"
#include "util/local_time.h"
#include "util/spool_file.h"
#include "web/client_queries.h"
#include "web/request_form.h"

namespace quenta::service {

namespace {

// POST /chat/win/v.php: the version check (?v=) or the hand-off report (?myuid=&touid=&uk=).
void AddVersionCheck(httplib::Server& server, Context& context) {
  // When "v" is present, only the version check runs and myuid, touid and uk are ignored.
  const auto check = [&context](const httplib::Request& request, httplib::Response& response) {
    const auto query = QueryFields(request);
    if (!query) return ReplyText(response, 400, query.failure().message + "\n");
    if (const auto version = query->Get("v")) {
      const auto answer = UpdateAnswer(*context.database, context.addresses, *version);
      if (!answer) return ReplyText(response, answer.failure().status, answer.failure().message + "\n");
      // An empty update answer is sent as an empty 200 text; any other answer is sent as JSON.
      if (answer->empty()) return ReplyText(response, 200, "");
      return response.set_content(*answer, "application/json; charset=utf-8");
    }
    const auto from = ParseCount(query->Get("myuid").value_or(""));
    const auto to = ParseCount(query->Get("touid").value_or(""));
    const auto key = query->Get("uk");
    // Missing numbers become empty strings, which ParseCount refuses, so a missing or non-numeric
    // field is 400.
    if (!from || !to || !key) return ReplyText(response, 400, "v, or myuid, touid and uk, are needed\n");
    // Each report becomes a popup at a client: a burst of them must not.
    if (!context.handoffs->Take(request.remote_addr, std::to_string(*from), RateBudget::Clock::now())) {
      return ReplyText(response, 429, "too many hand-off reports; try again later\n");
    }
    auto use = context.database->Lock();
    // The hand-off is stored with the sender, the receiver, the key and the server's local time.
    const Status added = AddHandoff(use, Handoff{*from, *to, *key}, LocalTimeText(std::time(nullptr)));
    if (!added) return ReplyText(response, added.failure().status, added.failure().message + "\n");
    ReplyText(response, 200, "");
  };
  // A body of up to kMaxFormBody is read first; failures of that read are answered as text.
  server.Post("/chat/win/v.php", WithBody(kMaxFormBody, ReplyTextFailure, check));
}

void AddPages(httplib::Server& server, Context& context) {
  // PageForMember answers the no-session page for a missing or dead session, not JSON.
  server.Get("/chat/win/quentawin.html",
             PageForMember(context, [&context](const auto&, auto& response, const auto&, const Account&) {
               ReplyFile(response, context.www / "quentawin.html");
             }));

  server.Get("/chat/member/profile.html",
             PageForMember(context, [&context](const auto&, auto& response, const FormFields& query,
                                               const Account&) {
               // The id must name an existing member, but the same profile.html is served for
               // every id.
               const auto id = ParseCount(query.Get("id").value_or(""));
               if (!id) return ReplyText(response, 400, "id is not a member number\n");
               auto use = context.database->Lock();
               const auto member = FindMember(use, *id);
               if (!member) return ReplyText(response, member.failure().status, member.failure().message + "\n");
               if (!*member) return ReplyText(response, 404, "no such member\n");
               ReplyFile(response, context.www / "profile.html");
             }));

  // A system notice's page, only for the member it was sent to.
  server.Get("/member/quenta_readmsg.php",
             PageForMember(context, [&context](const auto&, auto& response, const FormFields& query,
                                               const Account& member) {
               const auto id = ParseCount(query.Get("id").value_or(""));
               if (!id) return ReplyText(response, 400, "id is not a message id\n");
               auto use = context.database->Lock();
               // The lookup includes the member's number, so another member's notice is 404 just
               // like a missing one.
               const auto notice = FindNotice(use, *id, member.number);
               if (!notice) return ReplyText(response, notice.failure().status, notice.failure().message + "\n");
               if (!*notice) return ReplyText(response, 404, "no such notice for you\n");
               ReplyFile(response, context.www / "readmsg.html");
             }));

  // No session is needed.
  server.Get("/about/quenta/", [&context](const httplib::Request&, httplib::Response& response) {
    ReplyFile(response, context.www / "about.html");
  });

  // The browser's login page, and the client's logout.
  server.Get("/", [&context](const httplib::Request& request, httplib::Response& response) {
    const auto query = QueryFields(request);
    if (!query) return ReplyText(response, 400, query.failure().message + "\n");
    const auto action = query->Get("pv_action");
    // Without pv_action the login page is served; any pv_action other than member.mem_logout is
    // 400.
    if (!action) return ReplyFile(response, context.www / "login.html");
    if (*action != "member.mem_logout") return ReplyText(response, 400, "unknown pv_action\n");
    auto use = context.database->Lock();
    // A missing SS_ID is passed as an empty string. A session LogOut does not find is 401, and
    // success answers "ok".
    const auto ended = LogOut(use, query->Get("SS_ID").value_or(""));
    if (!ended) return ReplyText(response, ended.failure().status, ended.failure().message + "\n");
    if (!*ended) return ReplyText(response, 401, "no such session\n");
    ReplyText(response, 200, "ok");
  });
}

// The session is checked before a byte of the body is read, and the body goes to a file as it
// comes: a picture may have 20 MiB.
void AddUpload(httplib::Server& server, Context& context) {
  // A handler with a ContentReader leaves the body unread until ReadBody pulls it, so a request
  // without a session never has its body read.
  server.Post("/member/ajax_fileupload.php", [&context](const httplib::Request& request, httplib::Response& response,
                                                        const httplib::ContentReader& reader) {
    const auto query = ParseUploadQuery(QueryString(request));
    if (!query) return ReplyFailure(response, query.failure());
    // The session id is wrapped as SS_ID in a FormFields, so the upload goes through the same
    // session check as every member address.
    const auto member = SessionMember(context, FormFields({{"SS_ID", query->session_id}}));
    if (!member) return ReplyFailure(response, member.failure());
    // The spool file is created in the uploads folder before any byte arrives.
    auto spool = SpoolFile::Create(context.uploads);
    if (!spool) return ReplyFailure(response, spool.failure());
    // Each chunk is appended to the spool as it arrives, within kMaxUploadBody; a failed append or
    // read ends the request.
    const Status read = ReadBody(request, reader, kMaxUploadBody,
                                 [&spool](std::string_view bytes) { return spool->Append(bytes); });
    if (!read) return ReplyFailure(response, read.failure());
    // The spooled file is mapped and handed to StoreUpload as a view; the local spool keeps the
    // mapping alive through that call.
    const auto body = spool->Map();
    if (!body) return ReplyFailure(response, body.failure());
    const auto url = StoreUpload(*context.database, context.addresses, context.uploads, *member,
                                 BodyContentType(request), body->view(), std::time(nullptr));
    if (!url) return ReplyFailure(response, url.failure());
    ReplyJson(response, {{"url", *url}});
  });
}

// The service's pictures (JPEG, and icons named NAME_one.ico) and the published setup files.
void AddDownloads(httplib::Server& server, Context& context) {
  // This icon route is registered before the general /pic/ route, whose pattern also matches
  // "NAME_one.ico", so icons are tried first.
  server.Get(R"(/pic/([^/]+)_one\.ico)", [&context](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    // A name that IsSafeFileName refuses gets the same 404 as a missing file.
    if (!IsSafeFileName(name)) return ReplyText(response, 404, "not found\n");
    ReplyFile(response, context.pictures.folder() / (name + "_one.ico"));
  });
  server.Get(R"(/pic/([^/]+))", [&context](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    if (!IsSafeFileName(name)) return ReplyText(response, 404, "not found\n");
    // ".jpg" is appended, so the address names the picture without an extension: /pic/sun serves
    // sun.jpg.
    ReplyFile(response, context.pictures.folder() / (name + ".jpg"));
  });
  server.Get(R"(/setup/([^/]+))", [&context](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    if (!IsSafeFileName(name)) return ReplyText(response, 404, "not found\n");
    // The whole file is read into memory. A missing or unreadable file is 404.
    const auto bytes = ReadWholeFile(context.setup / name);
    if (!bytes) return ReplyText(response, 404, "not found\n");
    response.set_content(*bytes, "application/octet-stream");
  });
}

}  // namespace

void AddClientRoutes(httplib::Server& server, Context& context) {
  AddVersionCheck(server, context);
  AddPages(server, context);
  AddUpload(server, context);
  AddDownloads(server, context);
}

}  // namespace quenta::service
