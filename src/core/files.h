// Small file operations with the byte formats the client keeps (CR LF line ends on disk).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quenta {

bool PathExists(const std::string& path);

// The file's lines without their line ends; a line may end in CR LF or LF. Nothing when the file
// cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
std::optional<std::string> ReadWholeFile(const std::string& path);

// Every byte of content to the open file fd, however many writes it takes.
bool WriteAll(int fd, std::string_view content);

// Creates or empties the file and writes content.
bool WriteWholeFile(const std::string& path, std::string_view content, mode_t mode = 0644);

// Writes a temporary file beside path, flushes it, then renames it over path: readers see the old
// content or the new, never a part.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode = 0600);

bool RemoveFile(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> ListFolder(const std::string& folder);

// lines joined, each followed by CR LF.
std::string JoinCrLfLines(const std::vector<std::string>& lines);

}  // namespace quenta
