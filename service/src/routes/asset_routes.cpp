#include "routes/replies.h"
#include "routes/routes.h"
#include "web/static_files.h"

namespace quenta::service {

void AddAssetRoutes(httplib::Server& server, Context& context) {
  // No session: the login page needs its assets too.
  server.Get(R"(/assets/(.+))", [&context](const httplib::Request& request, httplib::Response& response) {
    const auto file = SafeJoin(context.www / "assets", request.matches[1].str());
    if (!file) return ReplyText(response, 404, "not found\n");
    ReplyFile(response, *file);
  });
}

}  // namespace quenta::service
