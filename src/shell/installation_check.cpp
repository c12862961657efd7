#include "shell/installation_check.h"

#include "core/text.h"

namespace quenta {

namespace {

constexpr std::size_t kExePathBytes = 200;

std::string ComparablePath(std::string_view path) { return AsciiLower(ReplaceAll(path, "//", "/")); }

}  // namespace

bool CheckInstallation(platform::Registry& registry, platform::Ui& ui, const std::string& program_path) {
  const auto key = registry.Open(platform::kInstallationKey);
  const auto stored = key ? key->ReadString("exepath", kExePathBytes) : std::nullopt;
  if (!stored) {
    ui.ShowMessageBox(nullptr, "启动失败，建议立即重新安装。code:102", kApplicationName);
    return false;
  }
  if (ComparablePath(*stored) != ComparablePath(program_path)) {
    ui.ShowMessageBox(nullptr, "启动失败，请重新安装正确的版本或重新安装。code:102", kApplicationName);
    return false;
  }
  return true;
}

}  // namespace quenta
