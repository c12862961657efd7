// The registry stand-in's file: "[key path]" lines, each followed by its "name=value" lines.
// Backslash, CR, LF and NUL are escaped everywhere, '=' in key paths and names too, so that any
// value comes back as it was written.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::gtk {

using RegistryValues = std::map<std::string, std::string, std::less<>>;
using RegistryKeys = std::map<std::string, RegistryValues, std::less<>>;

RegistryKeys ParseRegistry(std::string_view text);
std::string FormatRegistry(const RegistryKeys& keys);

// registry.ini in a folder of its own, shared by every process of the user.
class RegistryFile {
 public:
  explicit RegistryFile(std::string folder);

  // The keys as the file holds them now; nothing when it cannot be read.
  std::optional<RegistryKeys> Load() const;

  // Applies change to the file's current keys and writes them back when they changed, all under
  // an exclusive lock, so that concurrent writers lose nothing. False when change refuses (returns
  // false) or the file cannot be read or written.
  bool Update(const std::function<bool(RegistryKeys&)>& change) const;

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace platform::gtk
