#include "net/client_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log_record.h"
#include "platform/unique_fd.h"

namespace quenta {

CClientUtil theUtil;

void CClientUtil::Bind(platform::Clock& clock, platform::Http& http) {
  clock_ = &clock;
  http_ = &http;
}

void CClientUtil::SetLogFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  log_folder_ = std::move(folder);
}

std::string CClientUtil::LogFolder() const {
  std::lock_guard lock(mutex_);
  return log_folder_;
}

void CClientUtil::SetCurrentUserId(std::string user_id) {
  std::lock_guard lock(mutex_);
  user_id_ = std::move(user_id);
}

std::string CClientUtil::CurrentUserId() const {
  std::lock_guard lock(mutex_);
  return user_id_;
}

void CClientUtil::AddSecret(std::string secret) {
  std::lock_guard lock(mutex_);
  if (!secret.empty()) secrets_.push_back(std::move(secret));
}

bool CClientUtil::EnsureFolder(const std::string& path, bool create) {
  // A search for "name/" finds nothing, as a file-system search for a path with a trailing
  // separator does; creating it again is harmless.
  if (!path.empty() && path.back() != '/') {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return true;
  }
  if (create && !path.empty()) ::mkdir(path.c_str(), 0755);
  return false;
}

void CClientUtil::WriteLog(std::string_view message) {
  std::string folder;
  std::string record;
  {
    std::lock_guard lock(mutex_);
    folder = log_folder_;
    const platform::CivilTime now = clock_ ? clock_->LocalNow() : platform::CivilTime{};
    record = FormatLogRecord(user_id_, now, RedactForLog(message, secrets_));
  }
  if (!folder.empty()) EnsureFolder(folder, true);
  const std::string path = folder + "log.txt";
  // One write with O_APPEND per record: records of several threads and instances never tear, and
  // the lock keeps this process's records in order.
  static std::mutex write_lock;
  std::lock_guard lock(write_lock);
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!fd) return;
  std::string_view rest = record;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace quenta
