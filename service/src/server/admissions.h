// How many connections a listener serves at once, in all and from one client address.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quenta::service {

class Admissions {
 public:
  Admissions(std::size_t total, std::size_t per_address) : total_(total), per_address_(per_address) {}

  // Holds one connection's place while it lives.
  class Place {
   public:
    Place(Admissions& admissions, std::string address) : admissions_(&admissions), address_(std::move(address)) {}
    Place(Place&& other) noexcept : admissions_(std::exchange(other.admissions_, nullptr)), address_(std::move(other.address_)) {}
    Place& operator=(Place&&) = delete;
    Place(const Place&) = delete;
    ~Place() {
      if (admissions_) admissions_->Leave(address_);
    }

   private:
    Admissions* admissions_;
    std::string address_;
  };

  // A place for a new connection from the address; nothing when either cap is reached.
  std::optional<Place> Enter(const std::string& address);

 private:
  void Leave(const std::string& address);

  const std::size_t total_;
  const std::size_t per_address_;
  std::mutex mutex_;
  std::size_t open_ = 0;
  std::map<std::string, std::size_t> per_address_open_;
};

}  // namespace quenta::service
