#include "server/pictures.h"

#include <algorithm>

#include "util/text_codec.h"

namespace quenta::service {

namespace {

constexpr std::string_view kPresetPrefix = "avatar";

// The number of "avatar12"; 0 for any other name.
long long PresetNumber(std::string_view name) {
  if (!name.starts_with(kPresetPrefix)) return 0;
  return ParseCount(name.substr(kPresetPrefix.size())).value_or(0);
}

}  // namespace

Pictures::Pictures(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (entry.path().extension() != ".jpg") continue;
    const std::string name = entry.path().stem().string();
    if (PresetNumber(name) > 0 && std::filesystem::is_regular_file(folder_ / (name + "_one.ico"), error)) {
      presets_.push_back(name);
    }
  }
  std::sort(presets_.begin(), presets_.end(),
            [](const std::string& a, const std::string& b) { return PresetNumber(a) < PresetNumber(b); });
}

bool Pictures::IsPreset(std::string_view name) const {
  return std::find(presets_.begin(), presets_.end(), name) != presets_.end();
}

}  // namespace quenta::service
