// CClientUtil::UploadFun: a finished screenshot to the service, on a worker thread.
#include "net/client_util.h"
#include "net/form_upload.h"
#include "net/http_req.h"
#include "core/url.h"

namespace quenta {

unsigned CClientUtil::UploadFun(CutUploadJob job) {
  // No connect time-out or retry of its own: the HTTP layer's defaults apply.
  CFormUpload upload(*http_, {kAgentName, 0, 0, http_idle_timeout_ms_.load()});
  // An address that cannot be split leaves no host, and the connection cannot be made (101).
  upload.SetTarget(SplitUrl(job.upload_address).value_or(UrlParts{}));
  upload.AddField("fname", job.remote_name);
  const UploadResult code = upload.UploadFile(job.local_path, "fileToUpload");
  if (code != kUploadOk) WriteLog("图片上传失败：errorCode:" + std::to_string(static_cast<long>(code)));
  return 1;
}

}  // namespace quenta
