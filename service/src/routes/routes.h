// The addresses of the two listeners, grouped by who uses them.
#pragma once

#include <httplib.h>

#include "server/context.h"

namespace quenta::service {

// The pages' member addresses, the public visit page and /api/public/user. Added first: the sync
// poll is by far the busiest address and routes are tried in order.
void AddApiRoutes(httplib::Server& server, Context& context);
// The addresses the client itself fixes (version check, upload, logout, its pages, pictures,
// setup files).
void AddClientRoutes(httplib::Server& server, Context& context);
// /assets/* under --www.
void AddAssetRoutes(httplib::Server& server, Context& context);
// The development addresses (--dev only).
void AddDevRoutes(httplib::Server& server, Context& context);
// The image server: published pictures.
void AddImageRoutes(httplib::Server& server, Context& context);

}  // namespace quenta::service
