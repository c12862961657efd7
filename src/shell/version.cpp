#include "shell/version.h"

namespace quenta {

const char kVersion[] = QUENTA_VERSION;

}  // namespace quenta
