#include "platform/gtk/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/gtk/files.h"
#include "platform/unique_fd.h"

namespace platform::gtk {

namespace {

std::string Escape(std::string_view text, bool escape_equals) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      case '=':
        if (escape_equals) out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (const char next = text[++i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      default: out += next;  // "\\" and "\="
    }
  }
  return out;
}

// The position of the first '=' that is not escaped, or npos.
std::size_t FindSeparator(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '=') {
      return i;
    }
  }
  return std::string_view::npos;
}

bool LockExclusively(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

RegistryKeys ParseRegistry(std::string_view text) {
  RegistryKeys keys;
  RegistryValues* section = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A line with an unescaped '=' is a value, even when it starts with '['.
    if (const std::size_t separator = FindSeparator(line); separator != std::string_view::npos) {
      if (section) (*section)[Unescape(line.substr(0, separator))] = Unescape(line.substr(separator + 1));
    } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = &keys[Unescape(line.substr(1, line.size() - 2))];
    }
  }
  return keys;
}

std::string FormatRegistry(const RegistryKeys& keys) {
  std::string text;
  for (const auto& [path, values] : keys) {
    text += '[' + Escape(path, true) + "]\n";
    for (const auto& [name, value] : values) text += Escape(name, true) + '=' + Escape(value, false) + '\n';
  }
  return text;
}

RegistryFile::RegistryFile(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/registry.ini") {}

std::optional<RegistryKeys> RegistryFile::Load() const {
  auto text = ReadFileIfPresent(path_);
  if (!text) return std::nullopt;
  return ParseRegistry(*text);
}

bool RegistryFile::Update(const std::function<bool(RegistryKeys&)>& change) const {
  if (!MakeFolders(folder_)) return false;
  // The lock lives in a file of its own: the registry file itself is replaced on every write.
  const UniqueFd lock(::open((folder_ + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock || !LockExclusively(lock.get())) return false;
  const auto before = Load();
  if (!before) return false;
  RegistryKeys keys = *before;
  if (!change(keys)) return false;
  return keys == *before || ReplaceFile(path_, FormatRegistry(keys), 0600);
}

}  // namespace platform::gtk
