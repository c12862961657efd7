#include "platform/gtk/run_key.h"

#include <unistd.h>

#include "platform/gtk/files.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

constexpr std::string_view kExecPrefix = "Exec=";

// The value name becomes a file name.
bool IsEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// A line end inside a field would end its line early and make the rest an entry line of its own.
bool FitsOneLine(std::string_view field) { return field.find_first_of("\r\n") == std::string_view::npos; }

// The Exec= line of the [Desktop Entry] group, as it stands in the file.
std::optional<std::string> FindExec(std::string_view entry) {
  bool in_main_group = false;
  while (!entry.empty()) {
    const std::size_t end = entry.find('\n');
    const std::string_view line = entry.substr(0, end);
    entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
    if (line.starts_with('[')) {
      in_main_group = line == "[Desktop Entry]";
    } else if (in_main_group && line.starts_with(kExecPrefix)) {
      return std::string(line.substr(kExecPrefix.size()));
    }
  }
  return std::nullopt;
}

class RunKey final : public RegistryKey {
 public:
  explicit RunKey(std::string folder) : folder_(std::move(folder)) {}

  std::optional<std::string> ReadString(std::string_view name, std::size_t max_bytes) override {
    if (!IsEntryName(name)) return std::nullopt;
    const auto entry = ReadFileIfPresent(EntryPath(name));
    if (!entry) return std::nullopt;
    auto exec = FindExec(*entry);
    if (!exec || exec->size() + 1 > max_bytes) return std::nullopt;
    return exec;
  }

  bool WriteString(std::string_view name, std::string_view value) override {
    const bool writable = IsEntryName(name) && FitsOneLine(name) && FitsOneLine(value);
    // The value's name is the program's: the launcher the install step puts in the menu carries it
    // as its name and its icon's, so the log-on entry looks the same in the desktop's lists.
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nIcon=" +
                              std::string(name) + "\nExec=" + std::string(value) +
                              "\nX-GNOME-Autostart-enabled=true\n";
    const bool written = writable && ReplaceFile(EntryPath(name), entry, 0644);
    Trace({"registry", written ? "write" : "write-failed", kRunKey, name, value});
    return written;
  }

  bool DeleteValue(std::string_view name) override {
    const bool deleted = IsEntryName(name) && ::unlink(EntryPath(name).c_str()) == 0;
    Trace({"registry", deleted ? "delete" : "delete-failed", kRunKey, name});
    return deleted;
  }

 private:
  std::string EntryPath(std::string_view name) const { return folder_ + '/' + std::string(name) + ".desktop"; }

  std::string folder_;
};

}  // namespace

std::unique_ptr<RegistryKey> OpenRunKey(std::string autostart_folder) {
  if (!MakeFolders(autostart_folder)) return nullptr;
  return std::make_unique<RunKey>(std::move(autostart_folder));
}

}  // namespace platform::gtk
