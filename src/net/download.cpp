// CClientUtil::DownloadFun: one file from the service to a local path, on a worker thread.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "net/client_util.h"
#include "core/files.h"
#include "core/locks.h"
#include "net/http_req.h"
#include "core/url.h"
#include "platform/unique_fd.h"

namespace quenta {
namespace {

// Opened only once nobody else holds the file, so a file in use elsewhere is left as it was.
platform::UniqueFd OpenLocalFile(const std::string& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return {};
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd.get(), 0) != 0) return {};
  return fd;
}

// What every failure record of a download ends with.
std::string Where(const DownloadOrder& order) {
  return ",strFileURLInServer:" + order.url + " strFileLocalFullPath:" + order.local_path + "  code:108";
}

}  // namespace

unsigned CClientUtil::DownloadFun(DownloadOrder order) {
  std::lock_guard lock(DownloadLock());
  const std::string where = Where(order);

  auto session = http_->OpenSession({kAgentName, kConnectTimeoutMs, kConnectRetries, http_idle_timeout_ms_.load()});
  if (!session) {
    WriteLog("DownloadFun,未知错误" + where);
    return 0;
  }
  const auto parts = SplitUrl(order.url);
  if (!parts) {
    WriteLog("DownloadFun,解析失败，该Url不正确" + where);
    return 0;
  }
  auto connection = session->Connect(parts->scheme, parts->host, parts->port);
  if (!connection) {
    WriteLog("DownloadFun,建立网络连接失败" + where);
    return 0;
  }
  auto request = connection->OpenRequest("GET", parts->object);
  if (!request) {
    WriteLog("DownloadFun,发起GET请求失败" + where);
    return 0;
  }
  // A refused or silent peer is an error of the HTTP layer, as a broken body is.
  if (!request->Send()) {
    WriteLog("DownloadFun,未知错误" + where);
    return 0;
  }
  if (request->StatusCode().value_or(0) != 200) {
    WriteLog("DownloadFun,服务器不接受请求" + where);
    return 0;
  }

  // The first amount ready is both the piece size and the least the file must hold at the end.
  std::size_t first_available = 0;
  if (!request->QueryDataAvailable(first_available)) {
    WriteLog("DownloadFun,未知错误" + where);
    return 0;
  }
  std::vector<char> buffer(first_available + 1);
  const platform::UniqueFd file = OpenLocalFile(order.local_path);
  if (!file) {
    LogLocalFileFailure(order);
    return 0;
  }
  while (true) {
    std::fill(buffer.begin(), buffer.end(), 0);
    std::size_t read = 0;
    if (!request->Read(buffer.data(), first_available, read) || !WriteAll(file.get(), {buffer.data(), read})) {
      // What arrived so far stays on disk.
      WriteLog("DownloadFun,未知错误" + where);
      return 0;
    }
    if (read == 0) break;
  }
  const off_t length = ::lseek(file.get(), 0, SEEK_END);
  if (IsDebugMode()) {
    WriteLog("原长度：" + std::to_string(first_available) + ",下载长度：" + std::to_string(length));
  }
  if (length < static_cast<off_t>(first_available) || length == 0) {
    WriteLog("下载的文件大小小雨服务器大小,url:" + order.url);
    std::remove(order.local_path.c_str());
  }
  return 1;
}

void CClientUtil::LogLocalFileFailure(const DownloadOrder& order) {
  WriteLog("DownloadFun,创建本地文件失败" + Where(order));
}

void CClientUtil::StartDownload(DownloadOrder order) {
  std::thread([this, order = std::move(order)]() mutable { DownloadFun(std::move(order)); }).detach();
}

}  // namespace quenta
