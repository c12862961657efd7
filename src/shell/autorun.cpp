#include "shell/autorun.h"

#include "shell/installation_check.h"
#include "core/text.h"

namespace quenta {
namespace {

constexpr std::size_t kMostRunValueBytes = 200;

}  // namespace

std::string AutorunCommand(const std::string& program_path) { return program_path + " \"//autorun/?boot=1\""; }

bool ReadAutorun(platform::Registry& registry, CClientUtil& util, const std::string& program_path) {
  const auto key = registry.Open(platform::kRunKey);
  if (!key) {
    util.WriteLog(std::string(platform::kRunKey) + "读取失败！code:103");
    return false;
  }
  const auto value = key->ReadString(kRunValueName, kMostRunValueBytes);
  return value && AsciiLower(*value) == AsciiLower(AutorunCommand(program_path));
}

bool ToggleAutorun(bool autorun, platform::Registry& registry, platform::Ui& ui, const platform::Window* owner,
                   const std::string& program_path) {
  autorun = !autorun;
  const auto key = registry.Open(platform::kRunKey);
  if (!key) {
    ui.ShowMessageBox(owner, autorun ? "系统参数错误，不能随系统启动！code:103" : "操作失败，请重试！code:103",
                      kApplicationName);
    return autorun;
  }
  if (autorun) {
    key->WriteString(kRunValueName, AutorunCommand(program_path));
  } else {
    key->DeleteValue(kRunValueName);
  }
  return autorun;
}

}  // namespace quenta
