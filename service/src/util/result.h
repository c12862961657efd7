// What a step that can fail gives back: its value, or the HTTP status and message of the failure,
// so that a route answers the failure as it is, whichever layer found it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quenta::service {

struct Failure {
  int status = 500;
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: a value converts implicitly
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT: so does a failure

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// The value of a step that gives back nothing but success.
struct Done {};
using Status = Result<Done>;

}  // namespace quenta::service
