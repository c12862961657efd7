#include "shell/visitor_queue.h"

#include <algorithm>
#include <utility>

namespace quenta {

bool VisitorQueue::Add(VisitorRecord record) {
  const bool held = std::any_of(records_.begin(), records_.end(),
                                [&record](const VisitorRecord& r) { return r.id == record.id; });
  if (held) return false;
  if (records_.size() >= kCapacity) records_.erase(records_.begin());
  records_.push_back(std::move(record));
  return true;
}

}  // namespace quenta
