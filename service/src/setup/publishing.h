// Setup files of new client versions: publishing one (signed, under DATA/setup/) and the answer of
// the client's version check.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/addresses.h"
#include "setup/signing_key.h"
#include "store/database.h"

namespace quenta::service {

struct Published {
  std::string url;
  std::string signature;  // hex of the 64-byte signature
};

// Keeps the file as NAME (reduced to a safe file name) with its signature NAME.sig and makes it
// the current version. 400 for a bad version, name or an empty file; 409 when the current
// version is newer.
Result<Published> Publish(Database& database, const std::filesystem::path& setup_folder, const SigningKey& key,
                          const Addresses& addresses, std::string_view version, std::string_view wanted_name,
                          std::string_view bytes, const std::string& now);

// The version check's body for a client of `client_version`: {"url":"http:\/\/HOST\/setup\/NAME"}
// (slashes escaped) when the current version is newer, else empty. 400 for a bad version.
Result<std::string> UpdateAnswer(Database& database, const Addresses& addresses, std::string_view client_version);

}  // namespace quenta::service
