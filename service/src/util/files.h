// Whole files: the pages, the pictures and the setup files the service keeps and serves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenta::service {

// Nothing when it is not a readable regular file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes beside the file and renames it into place, so that a reader sees the old bytes or the new
// ones, never half of them.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quenta::service
