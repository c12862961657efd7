// The two process-wide re-entrant locks: one serialises text requests, one serialises downloads.
#pragma once

#include <mutex>

namespace quenta {

std::recursive_mutex& RequestLock();
std::recursive_mutex& DownloadLock();

}  // namespace quenta
