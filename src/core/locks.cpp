/*
 * Function-local statics give one lock each, built on first use; being recursive, a thread that
 * holds one may lock it again.
 */
#include "core/locks.h"

namespace quenta {

std::recursive_mutex& RequestLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& DownloadLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace quenta
