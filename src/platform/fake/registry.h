// An in-memory registry with failure injection.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/registry.h"

namespace platform::fake {

class FakeRegistry final : public Registry {
 public:
  std::unique_ptr<RegistryKey> Open(std::string_view key_path) override;
  std::unique_ptr<RegistryKey> Create(std::string_view key_path) override;

  // Test side.
  void SetValue(std::string_view key_path, std::string_view name, std::string_view value);
  std::optional<std::string> Value(std::string_view key_path, std::string_view name) const;
  // A listed path makes both Open and Create return null. Nothing removes it again.
  void FailOpen(std::string_view key_path) { failing_opens_.emplace(key_path); }
  // Affects WriteString and DeleteValue only; SetValue still writes.
  void FailWrites() { fail_writes_ = true; }

 private:
  // Lets handed-out keys read and write keys_ and fail_writes_ directly.
  friend class FakeRegistryKey;
  using Values = std::map<std::string, std::string, std::less<>>;

  // std::less<> allows lookups by string_view without building a std::string.
  std::map<std::string, Values, std::less<>> keys_;
  std::set<std::string, std::less<>> failing_opens_;
  bool fail_writes_ = false;
};

}  // namespace platform::fake
