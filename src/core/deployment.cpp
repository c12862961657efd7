/*
 * Reads "key=value" lines into DeploymentSettings, starting from the struct's defaults; server
 * addresses lose trailing slashes and the number keys become integer lists.
 */
#include "core/deployment.h"

#include "core/files.h"
#include "core/text.h"

namespace quenta {

namespace {

std::string WithoutTrailingSlash(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

std::vector<int> NumberList(const std::string& value) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // "<=" also visits the empty item after a trailing comma, so "12, 305," gives 12 and 305; items
  // with no digit, such as "" or " ", are skipped.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    const std::string item = value.substr(start, comma - start);
    if (item.find_first_of("0123456789") != std::string::npos) numbers.push_back(DecimalValue(item));
    start = comma + 1;
  }
  return numbers;
}

}  // namespace

DeploymentSettings ParseDeploymentSettings(const std::vector<std::string>& lines) {
  DeploymentSettings settings;
  for (const auto& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The key is everything before the first '=', untrimmed, so "web_server = x" matches no key;
    // the value keeps any later '='.
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    // A key given twice takes its last value; unknown keys are ignored.
    if (key == "web_server") {
      settings.web_server = WithoutTrailingSlash(value);
    } else if (key == "image_server") {
      settings.image_server = WithoutTrailingSlash(value);
    } else if (key == "staff_numbers") {
      settings.staff_numbers = NumberList(value);
    } else if (key == "debug_staff_numbers") {
      settings.debug_staff_numbers = NumberList(value);
    } else if (key == "update_public_key") {
      settings.update_public_key = value;
    } else if (key == "debug_word") {
      settings.debug_word = value;
    }
  }
  return settings;
}

DeploymentSettings LoadDeploymentSettings(const std::string& path) {
  const auto lines = ReadLines(path);
  // A missing or unreadable file yields all the defaults.
  return lines ? ParseDeploymentSettings(*lines) : DeploymentSettings{};
}

}  // namespace quenta
