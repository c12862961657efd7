// CClientUtil: the process-wide utility object (theUtil) that writes the log, makes folders,
// converts texts and makes the plain HTTP text requests.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/http.h"

namespace quenta {

// One file to fetch: owned by the worker thread that fetches it.
struct DownloadOrder {
  std::string url;
  std::string local_path;
};

// One finished screenshot to send: owned by the worker thread that sends it.
struct CutUploadJob {
  std::string upload_address;  // the service's upload address with the session id
  std::string local_path;
  std::string remote_name;     // the picture's file name on the server
};

class CClientUtil {
 public:
  CClientUtil() = default;
  CClientUtil(platform::Clock& clock, platform::Http& http) { Bind(clock, http); }
  virtual ~CClientUtil() = default;
  CClientUtil(const CClientUtil&) = delete;
  CClientUtil& operator=(const CClientUtil&) = delete;

  // The static instance gets its clock and HTTP layer when the program starts.
  void Bind(platform::Clock& clock, platform::Http& http);

  // The folder "log/" of the program folder; before it is set, records go to "log.txt" in the
  // current directory.
  void SetLogFolder(std::string folder);
  std::string LogFolder() const;
  void SetCurrentUserId(std::string user_id);
  std::string CurrentUserId() const;
  // A secret (the session id) that no later record may show.
  void AddSecret(std::string secret);

  bool IsDebugMode() const { return debug_mode_.load(); }
  void SetDebugMode(bool on) { debug_mode_ = on; }

  // True when path names an existing file or folder (a path ending in '/' never matches). When
  // false and create is set, makes that one folder; the result of the creation is not reported.
  bool EnsureFolder(const std::string& path, bool create);

  // Appends one record to "log.txt". Safe from any thread; never fails visibly.
  void WriteLog(std::string_view message);

  // The answer body of a GET ("get", or anything but "post") or POST ("post") on status 200 with
  // CR and LF removed; the empty text on every failure, which is logged.
  std::string HttpReq(const std::string& url, const std::string& method);

  // Fetches order's file on the calling thread, serialised with the other downloads: 1 when the
  // body was received and the file closed (also when the size check then removed it), 0 on every
  // failure, which is logged.
  unsigned DownloadFun(DownloadOrder order);
  // DownloadFun on a worker thread of its own, which the caller never waits for.
  void StartDownload(DownloadOrder order);
  // Logs order as a download whose local file cannot be created; also how a local path refused
  // before any download becomes visible.
  void LogLocalFileFailure(const DownloadOrder& order);

  // Sends job's file as a form upload on the calling thread; a failure is logged with its code.
  // Always 1.
  unsigned UploadFun(CutUploadJob job);

  // The HTTP layer's time-out for sending and receiving without progress.
  void SetHttpIdleTimeout(int milliseconds) { http_idle_timeout_ms_ = milliseconds; }

 private:
  platform::Clock* clock_ = nullptr;
  platform::Http* http_ = nullptr;
  mutable std::mutex mutex_;
  std::string log_folder_;
  std::string user_id_;
  std::vector<std::string> secrets_;
  std::atomic<bool> debug_mode_{false};
  std::atomic<int> http_idle_timeout_ms_{30000};
};

// The program's one instance.
extern CClientUtil theUtil;

}  // namespace quenta
