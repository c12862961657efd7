// Asking the service for a newer setup file.
#pragma once

#include <string>
#include <string_view>

namespace quenta {

class CClientUtil;

// The address in a version answer: the text after the quoted key url, its colon and opening quote,
// up to the next double quote, with every backslash removed. Without the key, the text after the
// answer's first six characters is taken the same way. Empty when there is no address.
std::string ExtractUpdateAddress(std::string_view answer);

// POSTs the version check; the update address, or the empty text when there is no update.
std::string CheckForUpdate(CClientUtil& util, const std::string& version_check_address);

}  // namespace quenta
