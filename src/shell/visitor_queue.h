// The visitors the visitor popup shows: at most three distinct ones, the oldest dropped first.
#pragma once

#include <string>
#include <vector>

namespace quenta {

struct VisitorRecord {
  std::string id;
  std::string address;
  std::string place;
};

class VisitorQueue {
 public:
  static constexpr std::size_t kCapacity = 3;

  bool Holds(const std::string& id) const;
  // False, and nothing changes, when a record with the same id is already held.
  bool Add(VisitorRecord record);
  void Clear() { records_.clear(); }
  const std::vector<VisitorRecord>& records() const { return records_; }
  bool empty() const { return records_.empty(); }

 private:
  std::vector<VisitorRecord> records_;
};

}  // namespace quenta
