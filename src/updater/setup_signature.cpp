#include "updater/setup_signature.h"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <array>
#include <optional>

#include "core/url.h"

namespace quenta::updater {

namespace {

// A read-only view of a whole file, unmapped when it goes.
class MappedFile {
 public:
  explicit MappedFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size < 0) return;
    size_ = static_cast<std::size_t>(status.st_size);
    valid_ = true;
    if (size_ == 0) return;  // nothing to map: the empty message
    void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
      valid_ = false;
      return;
    }
    view_ = static_cast<const unsigned char*>(view);
  }
  ~MappedFile() {
    if (view_) ::munmap(const_cast<unsigned char*>(view_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool valid() const { return valid_; }
  const unsigned char* data() const { return view_ ? view_ : &kEmpty; }
  std::size_t size() const { return size_; }

 private:
  static constexpr unsigned char kEmpty = 0;
  const unsigned char* view_ = nullptr;
  std::size_t size_ = 0;
  bool valid_ = false;
};

std::optional<std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>> DecodeKey(std::string_view hex) {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
      length != key.size() || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return key;
}

// The signature file's bytes, no more than one past a signature's length (a longer one is wrong
// anyway); nothing when it cannot be fetched.
std::optional<std::string> FetchSignature(platform::HttpSession& session, const std::string& address) {
  const auto parts = SplitUrl(address + ".sig");
  if (!parts) return std::nullopt;
  const auto connection = session.Connect(parts->scheme, parts->host, parts->port);
  if (!connection) return std::nullopt;
  const auto request = connection->OpenRequest("GET", parts->object);
  if (!request || !request->Send() || request->StatusCode().value_or(0) != 200) return std::nullopt;
  std::string signature;
  std::array<char, crypto_sign_BYTES + 1> piece{};
  while (signature.size() <= crypto_sign_BYTES) {
    std::size_t read = 0;
    if (!request->Read(piece.data(), piece.size() - signature.size(), read)) return std::nullopt;
    if (read == 0) break;
    signature.append(piece.data(), read);
  }
  return signature;
}

}  // namespace

bool FileSignatureHolds(int fd, std::string_view signature, std::string_view public_key_hex) {
  if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES) return false;
  const auto key = DecodeKey(public_key_hex);
  if (!key) return false;
  // Ed25519 signs the message whole; libsodium has no piecewise check of such a signature.
  const MappedFile file(fd);
  return file.valid() && crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                                     file.data(), file.size(), key->data()) == 0;
}

bool SetupSignatureHolds(platform::HttpSession& session, const std::string& address, int fd,
                         std::string_view public_key_hex) {
  const auto signature = FetchSignature(session, address);
  return signature && FileSignatureHolds(fd, *signature, public_key_hex);
}

}  // namespace quenta::updater
