// The service's own pictures, beside the seed file in pic/: NAME.jpg with its icon NAME_one.ico.
// The presets a member may pick as a logo are those named avatar1, avatar2, ...; "notice" is the
// face of system notices.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quenta::service {

inline constexpr char kNoticePicture[] = "notice";

class Pictures {
 public:
  Pictures() = default;
  explicit Pictures(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  // avatar1, avatar2, ... in number order.
  const std::vector<std::string>& presets() const { return presets_; }
  bool IsPreset(std::string_view name) const;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> presets_;
};

}  // namespace quenta::service
