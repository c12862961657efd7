// Signed updates: the service publishes ADDRESS + ".sig" beside every setup file, the 64-byte
// detached Ed25519ph signature of the file (Ed25519 over its SHA-512), made with the key whose
// public half the deployment settings hold.
#pragma once

#include <string>
#include <string_view>

#include "platform/http.h"

namespace quenta::updater {

// Whether signature signs the whole file open at fd under the hex public key. False for a key or
// signature of the wrong form, and without a key.
bool FileSignatureHolds(int fd, std::string_view signature, std::string_view public_key_hex);

// Fetches the signature of the setup file at address through session and checks the file open
// at fd against it. False when the signature is missing, malformed or wrong.
bool SetupSignatureHolds(platform::HttpSession& session, const std::string& address, int fd,
                         std::string_view public_key_hex);

}  // namespace quenta::updater
