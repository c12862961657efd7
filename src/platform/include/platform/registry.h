// The current user's registry keys, as the client has always used them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kInstallationKey = "SOFTWARE\\quenta";
inline constexpr std::string_view kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // The value's text, or nothing when it is missing or does not fit max_bytes (terminator included).
  virtual std::optional<std::string> ReadString(std::string_view name, std::size_t max_bytes) = 0;
  virtual bool WriteString(std::string_view name, std::string_view value) = 0;
  virtual bool DeleteValue(std::string_view name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens an existing key with full access; nullptr when it does not exist or cannot be opened.
  virtual std::unique_ptr<RegistryKey> Open(std::string_view key_path) = 0;
  // Opens a key, creating it when missing (the install step).
  virtual std::unique_ptr<RegistryKey> Create(std::string_view key_path) = 0;
};

}  // namespace platform
