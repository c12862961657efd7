#include "platform/gtk/backends.h"
#include "platform/gtk/files.h"
#include "platform/gtk/registry_file.h"
#include "platform/gtk/run_key.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

class FileRegistryKey final : public RegistryKey {
 public:
  FileRegistryKey(RegistryFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

  std::optional<std::string> ReadString(std::string_view name, std::size_t max_bytes) override {
    // Read afresh each time: another instance may have written since.
    const auto keys = file_.Load();
    if (!keys) return std::nullopt;
    const auto key = keys->find(path_);
    if (key == keys->end()) return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end() || value->second.size() + 1 > max_bytes) return std::nullopt;
    return value->second;
  }

  bool WriteString(std::string_view name, std::string_view value) override {
    const bool written = file_.Update([&](RegistryKeys& keys) {
      keys[path_][std::string(name)] = std::string(value);
      return true;
    });
    Trace({"registry", written ? "write" : "write-failed", path_, name, value});
    return written;
  }

  bool DeleteValue(std::string_view name) override {
    const bool deleted = file_.Update([&](RegistryKeys& keys) {
      const auto key = keys.find(path_);
      if (key == keys.end()) return false;
      const auto value = key->second.find(name);
      if (value == key->second.end()) return false;
      key->second.erase(value);
      return true;
    });
    Trace({"registry", deleted ? "delete" : "delete-failed", path_, name});
    return deleted;
  }

 private:
  RegistryFile file_;
  std::string path_;
};

class FileRegistry final : public Registry {
 public:
  FileRegistry() : config_(ConfigHome()), file_(config_ + "/quenta") {}

  std::unique_ptr<RegistryKey> Open(std::string_view key_path) override {
    if (key_path == kRunKey) return OpenRunKey(AutostartFolder());
    // As on Windows, a key nobody created does not open: a missing installation key is an answer.
    const auto keys = file_.Load();
    if (!keys || keys->find(key_path) == keys->end()) return nullptr;
    return std::make_unique<FileRegistryKey>(file_, std::string(key_path));
  }

  std::unique_ptr<RegistryKey> Create(std::string_view key_path) override {
    if (key_path == kRunKey) return OpenRunKey(AutostartFolder());
    const bool created = file_.Update([&](RegistryKeys& keys) {
      keys[std::string(key_path)];
      return true;
    });
    Trace({"registry", created ? "create" : "create-failed", key_path});
    if (!created) return nullptr;
    return std::make_unique<FileRegistryKey>(file_, std::string(key_path));
  }

 private:
  std::string AutostartFolder() const { return config_ + "/autostart"; }

  std::string config_;
  RegistryFile file_;
};

}  // namespace

std::unique_ptr<Registry> MakeRegistry() { return std::make_unique<FileRegistry>(); }

}  // namespace platform::gtk
