#include "chat/pictures_upload.h"
#include "routes/replies.h"
#include "routes/routes.h"

namespace quenta::service {

void AddImageRoutes(httplib::Server& server, Context& context) {
  // The client computes the month itself, so any six-digit month serves the picture.
  server.Get(R"(/qv/[0-9]{6}/([^/]+))", [&context](const httplib::Request& request, httplib::Response& response) {
    const auto picture = PublishedPicture(*context.database, context.uploads, request.matches[1].str());
    if (!picture) return ReplyText(response, picture.failure().status, picture.failure().message + "\n");
    response.set_content(picture->bytes, std::string(picture->content_type));
  });
}

}  // namespace quenta::service
