/*
 * Counts open connections in all and per address under one mutex. Enter hands out a Place whose
 * destructor calls Leave, so each admitted connection is released once, when its Place goes away.
 */
#include "server/admissions.h"

namespace quenta::service {

std::optional<Admissions::Place> Admissions::Enter(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return std::nullopt;
  std::size_t& from_address = per_address_open_[address];
  if (from_address >= per_address_) return std::nullopt;
  ++from_address;
  ++open_;
  return std::optional<Place>(std::in_place, *this, address);
}

void Admissions::Leave(const std::string& address) {
  std::lock_guard lock(mutex_);
  --open_;
  const auto entry = per_address_open_.find(address);
  if (--entry->second == 0) per_address_open_.erase(entry);
}

}  // namespace quenta::service
