// The updater's fixed names and texts.
#pragma once

namespace quenta::updater {

// The program's own name: the caption of its message boxes and its HTTP agent name.
inline constexpr const char* kUpdaterName = "update";
inline constexpr const char* kSetupFolderName = "setUp/";

inline constexpr const char* kDialogCaption = "PlovexQuenta更新程序";
inline constexpr const char* kDownloadingText = "正在下载..";
inline constexpr const char* kCancelText = "取消";
inline constexpr const char* kTimeoutText = "连接超时，与服务器连接失败！";

}  // namespace quenta::updater
