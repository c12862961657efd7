#include "chat/pictures_upload.h"

#include <system_error>

#include "store/uploads.h"
#include "util/file_names.h"
#include "util/files.h"
#include "util/image_type.h"
#include "util/local_time.h"
#include "web/multipart.h"

namespace quenta::service {

namespace {

// The client's form ends the file part with an extra CR LF before the closing boundary; no PNG,
// JPEG or GIF ends in one, so one is never part of the picture.
std::string_view WithoutClientLineEnd(std::string_view content) {
  if (content.ends_with("\r\n")) content.remove_suffix(2);
  return content;
}

}  // namespace

Result<std::string> StoreUpload(Database& database, const Addresses& addresses,
                                const std::filesystem::path& uploads_folder, const Account& member,
                                std::string_view content_type, std::string_view body, std::time_t now) {
  if (body.size() > kMaxUploadBody) return Failure{413, "at most 20 MiB"};
  const auto boundary = MultipartBoundary(content_type);
  if (!boundary) return Failure{400, "the upload is a multipart/form-data form"};
  const auto parts = ParseMultipart(body, *boundary);
  if (!parts) return parts.failure();
  const FormPart* fname = FindPart(*parts, "fname");
  const FormPart* file = FindPart(*parts, "fileToUpload");
  if (!fname || !file || !file->filename) return Failure{400, "the form needs fname and the file fileToUpload"};
  const std::string_view picture = WithoutClientLineEnd(file->content);
  if (picture.size() > kMaxPictureBytes) return Failure{413, "at most 20 MiB"};
  if (ImageContentType(picture).empty()) return Failure{415, "only PNG, JPEG or GIF pictures"};
  const std::string file_name = SafeFileName(fname->content);
  if (file_name.empty()) return Failure{400, "fname leaves no file name"};

  const std::string name = member.account + "-" + file_name;
  const std::string time = LocalTimeText(now);
  const std::filesystem::path folder = uploads_folder / std::to_string(member.number);
  Database::Use use = database.Lock();
  if (Status claimed = ClaimUploadName(use, name, Upload{member.number, file_name}, time); !claimed) {
    return claimed.failure();
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !ReplaceFile(folder / file_name, picture)) return Failure{500, "cannot keep the picture"};
  return addresses.Picture(LocalMonthText(now), name);
}

Result<Picture> PublishedPicture(Database& database, const std::filesystem::path& uploads_folder,
                                 std::string_view name) {
  if (!IsSafeFileName(name)) return Failure{404, "no such picture"};
  std::optional<Upload> upload;
  {
    Database::Use use = database.Lock();
    auto found = FindUpload(use, name);
    if (!found) return found.failure();
    upload = std::move(*found);
  }
  if (!upload) return Failure{404, "no such picture"};
  auto bytes = ReadWholeFile(uploads_folder / std::to_string(upload->member) / upload->file);
  if (!bytes) return Failure{404, "no such picture"};
  const std::string_view type = ImageContentType(*bytes);
  return Picture{std::move(*bytes), type};
}

}  // namespace quenta::service
