// The client's version, sent to the update check and shown by the pages. The build sets it
// (QUENTA_VERSION), in one small source of its own, so a build of another version recompiles only that.
#pragma once

namespace quenta {

extern const char kVersion[];

}  // namespace quenta
