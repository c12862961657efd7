/*
 * Maps a failure state to its message box text. A missing connection and a failed request share
 * one text, and kTransferError or any unlisted state gets the default.
 */
#include "updater/download_state.h"

namespace quenta::updater {

std::string FailureText(int state, const std::string& local_path) {
  switch (state) {
    case kBadAddress: return "程序出错，请重试。";
    case kNoConnection:
    case kRequestFailed: return "网络出错，请重试。";
    case kNotOk: return "服务器未响应，请重试。";
    case kNoLocalFile: return local_path + "创建本地文件失败，请重试。";
    case kBadSignature: return "安装包签名无效，请重试。";
    default: return "下载出错，请重试。";
  }
}

}  // namespace quenta::updater
