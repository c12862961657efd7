// The running service, and the keygen command.
#pragma once

#include "server/options.h"

namespace quenta::service {

// Runs until SIGINT or SIGTERM; the exit status.
int RunService(const Options& options);
int RunKeygen(const KeygenCommand& command);

}  // namespace quenta::service
