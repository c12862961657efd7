// File-system steps shared by the real backend's services.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::gtk {

// An XDG base folder variable's value; nothing when it is unset, empty or relative (which the XDG
// rules say to ignore).
std::optional<std::string> XdgFolder(const char* variable);

// $XDG_CONFIG_HOME, or ~/.config.
std::string ConfigHome();
// $XDG_CACHE_HOME, or ~/.cache.
std::string CacheHome();
// $XDG_DATA_HOME, or ~/.local/share.
std::string DataHome();

// Creates the folder and its missing parents, each with mode 0700; true when it is a folder then.
bool MakeFolders(const std::string& path);

// A real folder (not a link) of this user that nobody else may read, write or enter.
bool IsPrivateFolder(const std::string& path);

// Takes group and other access away from a real folder (not a link) of this user; true when it is
// private then.
bool MakePrivate(const std::string& path);

// Removes the file, link or folder with everything in it; links are removed, never followed. True
// when nothing is left at the path.
bool RemoveTree(const std::string& path);

// The file's bytes; the empty text when there is no such file; nothing when it cannot be read.
std::optional<std::string> ReadFileIfPresent(const std::string& path);

// Replaces the file in one step (a temporary file renamed over it): readers see the old content or
// the new one, never a part.
bool ReplaceFile(const std::string& path, std::string_view content, mode_t mode);

}  // namespace platform::gtk
