// Files served as they are: the pages and assets under --www, the service's pictures.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quenta::service {

// By the file's extension; application/octet-stream when unknown.
std::string_view ContentTypeOf(const std::filesystem::path& file);

// folder/relative, when every '/'-separated part of relative is a plain name (letters, digits,
// '.', '_', '-', no leading dot, so no "..", hidden files or empty parts); else nothing.
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder, std::string_view relative);

}  // namespace quenta::service
