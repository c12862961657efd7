/*
 * Keeps the popup's visitors in arrival order, refusing a repeated id and dropping the oldest
 * record once the queue is full.
 */
#include "shell/visitor_queue.h"

#include <algorithm>
#include <utility>

namespace quenta {

bool VisitorQueue::Holds(const std::string& id) const {
  return std::any_of(records_.begin(), records_.end(), [&id](const VisitorRecord& r) { return r.id == id; });
}

bool VisitorQueue::Add(VisitorRecord record) {
  if (Holds(record.id)) return false;
  // The duplicate check runs first, so a repeated id never evicts anyone; a fourth distinct id
  // drops records_[0], keeping the size at kCapacity.
  if (records_.size() >= kCapacity) records_.erase(records_.begin());
  records_.push_back(std::move(record));
  return true;
}

}  // namespace quenta
