// Which uploaded picture a published image name ("ACCOUNT-FNAME") stands for. The name format cannot
// tell "a-b" + "c" from "a" + "b-c", so a name belongs to the first account that used it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace quenta::service {

struct Upload {
  std::int64_t member = 0;
  std::string file;  // under uploads/<member>/
};

// Claims the name for the member (again, when it is already the member's); 409 when another
// account has it.
Status ClaimUploadName(Database::Use& use, const std::string& name, const Upload& upload, const std::string& now);

Result<std::optional<Upload>> FindUpload(Database::Use& use, std::string_view name);

}  // namespace quenta::service
