// Navigation policies decide by parsed addresses: an address whose query merely mentions the
// server's address is not the server, and a local page is matched by its whole path.
#pragma once

#include <string>
#include <string_view>

namespace quenta {

// True when `url` is on the server of `server_base` (same scheme, host and port) and its path
// starts with the base's own path followed by `path_prefix`. Compared without regard to ASCII case,
// as the policies fold addresses to lower case.
bool IsServerAddress(std::string_view url, std::string_view server_base, std::string_view path_prefix);

// True when `url` is a file: address of exactly the local file `page_path` (an absolute path),
// whatever query or fragment follows.
bool IsLocalPage(std::string_view url, std::string_view page_path);

// The file: address of an absolute local path, with every byte that is not plainly part of a path
// percent-encoded.
std::string FileUrl(std::string_view path);

}  // namespace quenta
