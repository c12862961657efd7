// CCaptureOutput: where a finished screenshot goes. Its picture is written to a file and uploaded
// on a worker thread; its address on the image server, known at once, goes onto the clipboard and
// into the chat, so the user waits neither for the encoder nor for the network. A capture started
// by the hot key hands the address to the instance that was active when the key was pressed.
#pragma once

#include <functional>
#include <string>

#include "capture/capture_dlg.h"
#include "capture/capture_names.h"
#include "net/client_util.h"
#include "platform/types.h"

namespace quenta {

class CMainDlg;

// What the upload's worker thread gets: the picture to write to the job's file, then the job.
struct PictureUpload {
  platform::Image picture;
  CutUploadJob job;
};

// Writes the picture's file, then uploads it. Runs on the worker thread that owns upload.
void WriteAndUpload(CClientUtil& util, PictureUpload upload);

class CCaptureOutput {
 public:
  using UploadStarter = std::function<void(PictureUpload)>;

  // Uploads start on a worker thread of their own unless SetUploadStarter says otherwise.
  explicit CCaptureOutput(CMainDlg& main);

  void FinishCapture(CapturedPicture captured, const std::string& upload_address);
  // Calls the main page's "ex_sendcutimg" with address, or with the last finish's when it is empty.
  void SendCutImage(const std::string& address);

  const std::string& image_url() const { return image_url_; }
  void SetUploadStarter(UploadStarter starter) { start_upload_ = std::move(starter); }

 private:
  void HandOver();

  CMainDlg& main_;
  UploadNames names_;
  std::string image_url_;
  UploadStarter start_upload_;
};

}  // namespace quenta
