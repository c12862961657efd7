/*
 * Stores every key and value in FakeRegistry's nested maps. Each handed-out key holds only its
 * path, so writes through one key show in every other key and in Value. Open needs the path to
 * exist, and Create makes it. Paths passed to FailOpen fail both calls. FailWrites breaks writing
 * and deleting, but not reading.
 */
#include "platform/fake/registry.h"

namespace platform::fake {

class FakeRegistryKey final : public RegistryKey {
 public:
  FakeRegistryKey(FakeRegistry& registry, std::string path) : registry_(registry), path_(std::move(path)) {}

  std::optional<std::string> ReadString(std::string_view name, std::size_t max_bytes) override {
    // operator[] inserts an empty key if the path has gone missing.
    const auto& values = registry_.keys_[path_];
    const auto it = values.find(name);
    // max_bytes counts a terminator, so "abc" needs at least 4. A smaller limit returns nullopt
    // rather than a cut string.
    if (it == values.end() || it->second.size() + 1 > max_bytes) return std::nullopt;
    return it->second;
  }
  bool WriteString(std::string_view name, std::string_view value) override {
    if (registry_.fail_writes_) return false;
    registry_.keys_[path_][std::string(name)] = std::string(value);
    return true;
  }
  bool DeleteValue(std::string_view name) override {
    if (registry_.fail_writes_) return false;
    auto& values = registry_.keys_[path_];
    const auto it = values.find(name);
    // Deleting a value that is not there returns false.
    if (it == values.end()) return false;
    values.erase(it);
    return true;
  }

 private:
  FakeRegistry& registry_;
  std::string path_;
};

std::unique_ptr<RegistryKey> FakeRegistry::Open(std::string_view key_path) {
  // failing_opens_ is checked first, so a failing path returns null even when it exists.
  if (failing_opens_.count(key_path) || keys_.find(key_path) == keys_.end()) return nullptr;
  return std::make_unique<FakeRegistryKey>(*this, std::string(key_path));
}

std::unique_ptr<RegistryKey> FakeRegistry::Create(std::string_view key_path) {
  if (failing_opens_.count(key_path)) return nullptr;
  // Inserts an empty value map only when the path is new; existing values stay.
  keys_[std::string(key_path)];
  return std::make_unique<FakeRegistryKey>(*this, std::string(key_path));
}

// Bypasses failure injection and creates the path if needed.
void FakeRegistry::SetValue(std::string_view key_path, std::string_view name, std::string_view value) {
  keys_[std::string(key_path)][std::string(name)] = std::string(value);
}

std::optional<std::string> FakeRegistry::Value(std::string_view key_path, std::string_view name) const {
  const auto key = keys_.find(key_path);
  if (key == keys_.end()) return std::nullopt;
  const auto value = key->second.find(name);
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

}  // namespace platform::fake
