// Pictures members upload (the client's screenshots and pasted images) and their publication on
// the image server as /qv/YYYYMM/ACCOUNT-FNAME.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "server/addresses.h"
#include "store/accounts.h"
#include "store/database.h"

namespace quenta::service {

inline constexpr std::size_t kMaxPictureBytes = 20 * 1024 * 1024;
// The picture and the rest of the form around it.
inline constexpr std::size_t kMaxUploadBody = kMaxPictureBytes + 64 * 1024;

// Reads the multipart form (fname and fileToUpload), keeps the picture under
// uploads/<member>/FNAME and gives back its image address. 400 for a malformed form, 413 for a
// picture over 20 MiB, 415 for anything but PNG, JPEG or GIF, 409 for a name another account has.
Result<std::string> StoreUpload(Database& database, const Addresses& addresses,
                                const std::filesystem::path& uploads_folder, const Account& member,
                                std::string_view content_type, std::string_view body, std::time_t now);

struct Picture {
  std::string bytes;
  std::string_view content_type;
};

// The picture of a published name ("ACCOUNT-FNAME"); 404 when there is none.
Result<Picture> PublishedPicture(Database& database, const std::filesystem::path& uploads_folder,
                                 std::string_view name);

}  // namespace quenta::service
