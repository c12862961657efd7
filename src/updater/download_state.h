// The one download state of the updater: written only by the download thread, read by the
// dialog's timer, with no lock between them.
#pragma once

#include <atomic>
#include <string>

namespace quenta::updater {

enum DownloadState : int {
  kConnecting = 0,  // the body has not started to arrive
  kReceiving = 1,
  kDone = 2,        // the file is complete, closed, and its signature holds
  kBadAddress = -1,
  kNoConnection = -2,
  kRequestFailed = -3,
  kNotOk = -4,      // a status other than 200
  kNoLocalFile = -5,
  kTransferError = -6,
  kBadSignature = -7,
};

using DownloadStateCell = std::atomic<int>;

// The message box text of a failed state; the local path is part of one of them.
std::string FailureText(int state, const std::string& local_path);

}  // namespace quenta::updater
