/*
 * Supplies a secret key of a given size under a name. It tries, in order, a key file under the
 * config home, then the desktop secret store through libsecret, then a newly made random key
 * written to a key file. The secret store keeps keys as lowercase hex under a schema with one
 * string attribute, "name". A key of the wrong size or shape from a source counts as no key from
 * it.
 */
#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/files.h"
#include "platform/gtk/trace.h"
#include "platform/unique_fd.h"

namespace platform::gtk {

namespace {

const SecretSchema* KeySchema() {
  // The entry with a null name ends the attribute list. The trailing zeros and nulls fill the
  // schema's remaining fields. Being static, the returned pointer stays valid for every call.
  static const SecretSchema schema = {
      "org.plovex.Quenta.SealingKey",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Two lowercase digits per byte, high half first: byte 0xA7 gives "a7".
std::string ToHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::optional<std::string> FromHex(std::string_view hex) {
  // Odd lengths fail. Only lowercase digits pass the check, so "A7" fails, and stoi is never
  // handed a pair it could throw on. An empty input gives an empty key.
  if (hex.size() % 2) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair(hex.substr(i, 2));
    if (pair.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

std::optional<std::string> RandomKey(std::size_t size) {
  std::string key(size, '\0');
  std::size_t filled = 0;
  while (filled < size) {
    // getrandom may fill fewer bytes than asked, so the loop carries on from where it stopped. An
    // error or a zero return means no key.
    const ssize_t got = getrandom(key.data() + filled, size - filled, 0);
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  return key;
}

std::optional<std::string> ReadKeyFile(const std::string& path, std::size_t size) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return std::nullopt;
  // One byte more than size is asked for, so a file that is too long reads as more than size and
  // fails. A short file, or a single short read, fails too.
  std::string key(size + 1, '\0');
  const ssize_t got = ::read(fd.get(), key.data(), key.size());
  if (got != static_cast<ssize_t>(size)) return std::nullopt;
  key.resize(size);
  return key;
}

class SecretKeyring final : public Keyring {
 public:
  std::optional<std::string> SealingKey(std::string_view name, std::size_t size) override {
    const std::string folder = ConfigHome() + "/quenta";
    const std::string key_folder = folder + "/keys";
    const std::string key_file = key_folder + "/" + std::string(name) + ".key";
    // A key file made earlier stays the key, so sealed values keep opening.
    if (auto key = ReadKeyFile(key_file, size)) return key;
    if (auto key = FromSecretService(name, size)) return key;
    // Keys live where only this user can reach them.
    if (!MakeFolders(key_folder) || !IsPrivateFolder(folder) || !IsPrivateFolder(key_folder)) return std::nullopt;
    auto key = RandomKey(size);
    if (!key) return std::nullopt;
    // O_EXCL makes creation fail when the file already exists, and mode 0600 leaves it to the
    // owner alone.
    UniqueFd fd(::open(key_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd || ::write(fd.get(), key->data(), key->size()) != static_cast<ssize_t>(key->size())) {
      // This re-read succeeds only if a complete key of the right size is there by now.
      return ReadKeyFile(key_file, size);  // another instance may have made it first
    }
    Trace({"keyring", "key-file", key_file});
    return key;
  }

 private:
  static std::optional<std::string> FromSecretService(std::string_view name, std::size_t size) {
    // Without a session bus there is no Secret Service; asking would start a bus of its own.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return std::nullopt;
    const std::string key_name(name);
    GError* error = nullptr;
    gchar* stored = secret_password_lookup_sync(KeySchema(), nullptr, &error, "name", key_name.c_str(), nullptr);
    // A lookup error yields no key. A null result without an error means nothing is stored yet, so
    // a new key is made and stored.
    if (error) {
      g_clear_error(&error);
      return std::nullopt;
    }
    if (stored) {
      auto key = FromHex(stored);
      secret_password_free(stored);
      // A stored value that is not valid hex, or has the wrong size, is rejected and left in
      // place, not overwritten.
      if (key && key->size() == size) return key;
      return std::nullopt;
    }
    auto key = RandomKey(size);
    if (!key) return std::nullopt;
    const std::string hex = ToHex(*key);
    const bool saved = secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, "Quenta sealing key",
                                                  hex.c_str(), nullptr, &error, "name", key_name.c_str(), nullptr);
    // Any store error is cleared and dropped; only the returned flag decides the outcome.
    g_clear_error(&error);
    if (!saved) return std::nullopt;
    Trace({"keyring", "secret-service", key_name});
    return key;
  }
};

}  // namespace

std::unique_ptr<Keyring> MakeKeyring() { return std::make_unique<SecretKeyring>(); }

}  // namespace platform::gtk
