#include "setup/publishing.h"

#include "core/text.h"
#include "store/releases.h"
#include "util/file_names.h"
#include "util/files.h"
#include "util/json_text.h"
#include "util/version.h"

namespace quenta::service {

namespace {

constexpr std::string_view kSignatureSuffix = ".sig";

}  // namespace

Result<Published> Publish(Database& database, const std::filesystem::path& setup_folder, const SigningKey& key,
                          const Addresses& addresses, std::string_view version, std::string_view wanted_name,
                          std::string_view bytes, const std::string& now) {
  if (!IsVersion(version)) return Failure{400, "version must be dotted numbers, like 1.0.1.2"};
  const std::string name = SafeFileName(wanted_name);
  // A setup named like a signature would hide another setup's signature.
  if (name.empty() || name.ends_with(kSignatureSuffix)) {
    return Failure{400, "name must leave a file name that does not end in .sig"};
  }
  if (bytes.empty()) return Failure{400, "the setup file is empty"};

  Database::Use use = database.Lock();
  const auto current = CurrentRelease(use);
  if (!current) return current.failure();
  if (*current && CompareVersions((*current)->version, version).value_or(0) > 0) {
    return Failure{409, "version " + (*current)->version + " is already published"};
  }
  const std::string signature = key.Sign(bytes);
  const std::string signature_name = name + std::string(kSignatureSuffix);
  if (!ReplaceFile(setup_folder / name, bytes) || !ReplaceFile(setup_folder / signature_name, signature)) {
    return Failure{500, "cannot write the setup file"};
  }
  if (Status added = AddRelease(use, Release{std::string(version), name}, now); !added) return added.failure();
  return Published{addresses.Setup(name), Hex(signature)};
}

Result<std::string> UpdateAnswer(Database& database, const Addresses& addresses, std::string_view client_version) {
  if (!IsVersion(client_version)) return Failure{400, "v must be dotted numbers, like 1.0.1.2"};
  Database::Use use = database.Lock();
  const auto current = CurrentRelease(use);
  if (!current) return current.failure();
  if (!*current || CompareVersions((*current)->version, client_version).value_or(0) <= 0) return std::string();
  // The client's reader of this answer expects the slashes escaped.
  const std::string json = JsonText({{"url", addresses.Setup((*current)->name)}});
  return quenta::ReplaceAll(json, "/", "\\/");
}

}  // namespace quenta::service
