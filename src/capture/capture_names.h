// The names a finished screenshot goes by: its local file, its file on the server and the address
// under which the image server publishes it.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace quenta {

// "ucut_" + the local time as YYYYMMDDhhmmss + ".jpg" (the data is PNG all the same).
std::string PictureFileName(const platform::CivilTime& now);

// Server names: the seconds since 1970, three digits 111 to 998, ".jpg". Two names drawn by one
// generator within one second never repeat, so a later upload cannot overwrite an earlier picture.
class UploadNames {
 public:
  UploadNames();
  std::string Next(std::int64_t unix_seconds);

 private:
  std::mt19937 random_;
  std::int64_t second_ = -1;
  std::set<int> used_;  // the digits drawn in that second
};

// image_server (scheme, host, port) + "/qv/" + YYYYMM + "/" + login id + "-" + remote name.
std::string MakeImageUrl(std::string_view image_server, const platform::CivilTime& now, std::string_view login_id,
                         std::string_view remote_name);

}  // namespace quenta
