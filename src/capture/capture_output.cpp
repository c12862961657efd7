#include "capture/capture_output.h"

#include <thread>
#include <utility>

#include "capture/clipboard_html.h"
#include "core/files.h"
#include "core/script_call.h"
#include "platform/png_file.h"
#include "shell/instance_finder.h"
#include "shell/main_dlg.h"

namespace quenta {

void WriteAndUpload(CClientUtil& util, PictureUpload upload) {
  // A picture that cannot be written is not reported: the upload then sends an empty file part.
  platform::WritePngFile(upload.picture, upload.job.local_path);
  upload.picture = {};  // the picture is not kept while it is sent
  util.UploadFun(std::move(upload.job));
}

CCaptureOutput::CCaptureOutput(CMainDlg& main)
    : main_(main), start_upload_([&util = main.util()](PictureUpload upload) {
        std::thread([&util, upload = std::move(upload)]() mutable { WriteAndUpload(util, std::move(upload)); }).detach();
      }) {}

void CCaptureOutput::FinishCapture(CapturedPicture captured, const std::string& upload_address) {
  platform::Platform& platform = main_.platform();
  const platform::CivilTime now = platform.clock.LocalNow();
  CutUploadJob job{upload_address, main_.folders().temp_screenshot + PictureFileName(now),
                   names_.Next(platform.clock.UnixSeconds())};
  image_url_ = MakeImageUrl(main_.settings().image_server, now, main_.session().account, job.remote_name);
  start_upload_({std::move(captured.picture), std::move(job)});
  PutHtmlOnClipboard(platform.clipboard, ImageFragment(image_url_));
  if (captured.from_hot_key) {
    HandOver();
  } else {
    SendCutImage({});
  }
}

// The instance that noted itself active at the hot key reads the file and sends the address.
void CCaptureOutput::HandOver() {
  if (!WriteWholeFile(CaptureHandOffFile(main_.folders()), image_url_)) {
    main_.util().WriteLog("创建cutjpg_path.txt失败！");
    return;
  }
  platform::Platform& platform = main_.platform();
  for (const platform::WindowHandle window : ListRunningMainWindows(platform.processes, platform.bus, kProgramFileName)) {
    platform.bus.Post(window, WM_CAPTURE_DONE, 1, 0);
  }
}

void CCaptureOutput::SendCutImage(const std::string& address) {
  main_.RunScript(ScriptCall("ex_sendcutimg", {address.empty() ? image_url_ : address}));
}

}  // namespace quenta
