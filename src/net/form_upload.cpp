#include "net/form_upload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "platform/unique_fd.h"

namespace quenta {
namespace {

// The text after the last '.', or the whole name without one, in capitals.
std::string ExtensionOf(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  std::string extension(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return extension;
}

std::string_view ContentTypeLine(std::string_view file_name) {
  const std::string extension = ExtensionOf(file_name);
  if (extension == "JPG" || extension == "JPEG") return "Content-Type: image/pjpeg\r\n\r\n";
  if (extension == "GIF") return "Content-Type: image/gif\r\n\r\n";
  if (extension == "PNG") return "Content-Type: image/png\r\n\r\n";
  return "Content-Type: application/octet-stream\r\n\r\n";
}

// 0 when there is no such file.
std::uint64_t FileSize(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

// Up to size bytes; fewer only at the end of the file. Nothing on a read error.
std::optional<std::size_t> ReadPiece(int fd, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t read = ::read(fd, buffer + got, size - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

}  // namespace

std::string UploadHeaderBlock(const UrlParts& target) {
  // The host as the request's own Host field names it, so the field changes nothing.
  const bool default_port = target.port == (target.scheme == "https" ? 443 : 80);
  const std::string host = target.host + (default_port ? "" : ":" + std::to_string(target.port));
  return "\r\nAccept: */*\r\nAccept-Language: zh-CN,zh;q=0.8\r\nContent-Type: multipart/form-data; boundary=" +
         std::string(kUploadBoundary) + "\r\nHost:" + host + "\r\n";
}

std::string FilePartHeader(std::string_view field_name, std::string_view file_name) {
  return "--" + std::string(kUploadBoundary) + "\r\nContent-Disposition: form-data; name=\"" + std::string(field_name) +
         "\"; filename=\"" + std::string(file_name) + "\"\r\n" + std::string(ContentTypeLine(file_name));
}

std::string UploadClosing() { return "\r\n\r\n--" + std::string(kUploadBoundary) + "--"; }

void CFormUpload::AddField(std::string_view name, std::string_view value) {
  body_head_ += "--" + std::string(kUploadBoundary) + "\r\nContent-Disposition: form-data; name=\"" +
                std::string(name) + "\"\r\n\r\n" + std::string(value) + "\r\n";
}

UploadResult CFormUpload::UploadFile(const std::string& path, std::string_view field_name) {
  auto session = http_.OpenSession(options_);
  if (!session) return kUploadBroken;
  const std::uint64_t file_size = FileSize(path);
  const std::size_t slash = path.rfind('/');
  body_head_ += FilePartHeader(field_name, slash == std::string::npos ? path : path.substr(slash + 1));

  auto connection = session->Connect(target_.scheme, target_.host, target_.port);
  if (!connection) return kUploadNoConnection;
  auto request = connection->OpenRequest("POST", target_.object);
  if (!request) return kUploadNoRequest;
  return Send(*request, path, file_size);
}

UploadResult CFormUpload::Send(platform::HttpRequest& request, const std::string& path, std::uint64_t file_size) {
  const std::string closing = UploadClosing();
  if (!request.AddHeaders(UploadHeaderBlock(target_))) return kUploadBroken;
  if (!request.BeginSend(body_head_.size() + file_size + closing.size())) return kUploadBroken;
  if (!request.Write(body_head_)) return kUploadBroken;
  if (file_size > 0) {
    // A file that cannot be opened sends nothing here; the body then falls short of its length.
    const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::array<char, kUploadPieceSize> piece;
    // No more than the declared length, should the file have grown since.
    std::uint64_t left = file ? file_size : 0;
    while (left > 0) {
      const auto read = ReadPiece(file.get(), piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size())));
      if (!read) return kUploadBroken;
      if (*read == 0) break;
      if (!request.Write({piece.data(), *read})) return kUploadBroken;
      left -= *read;
    }
  }
  if (!request.Write(closing) || !request.EndSend()) return kUploadBroken;
  // The answer is read to its end and not used.
  std::array<char, 4096> discard;
  for (std::size_t read = 1; read > 0;) {
    if (!request.Read(discard.data(), discard.size(), read)) return kUploadBroken;
  }
  return request.StatusCode().value_or(0) == 200 ? kUploadOk : kUploadRefused;
}

}  // namespace quenta
