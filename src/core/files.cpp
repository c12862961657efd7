/*
 * File helpers over POSIX calls: reads return nothing on failure, writes loop until every byte is
 * out, and text files carry CR LF line ends that ReadLines strips and JoinCrLfLines adds back.
 */
#include "core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/unique_fd.h"

namespace quenta {

using platform::UniqueFd;

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    // A write may take fewer bytes than asked; the loop resumes at the rest, and an interrupted
    // call is retried rather than reported as a failure.
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

namespace {

}  // namespace

bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string content;
  char buffer[8192];
  while (true) {
    // Reads in 8 KiB chunks until read returns 0 at the end of the file.
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  const auto content = ReadWholeFile(path);
  if (!content) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Stopping once start reaches the end means a final line end adds no empty line: "a\r\nb\n"
  // gives "a" and "b", "a\n\nb" keeps its empty middle line, and an empty file gives no lines.
  while (start < content->size()) {
    std::size_t end = content->find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = content->size();
    std::string line = content->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool WriteWholeFile(const std::string& path, std::string_view content, mode_t mode) {
  // mode takes effect only when the file is created; an existing file keeps its permissions and is
  // truncated.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  return fd && WriteAll(fd.get(), content);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  const std::string temporary = path + ".new";
  {
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd || !WriteAll(fd.get(), content) || ::fsync(fd.get()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives the same empty list as an empty folder.
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// ["a","b"] becomes "a\r\nb\r\n", which ReadLines reads back as the same two lines.
std::string JoinCrLfLines(const std::vector<std::string>& lines) {
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

}  // namespace quenta
