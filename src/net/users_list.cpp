#include "net/users_list.h"

#include "core/files.h"

namespace quenta {

namespace {

// Applies f to the password field of a well-formed line; other lines stay as they are.
template <typename F>
std::string WithPassword(const std::string& line, F f) {
  auto fields = ParseUsersListLine(line);
  if (!fields) return line;
  fields->password = f(fields->password);
  return FormatUsersListLine(*fields);
}

}  // namespace

std::string UsersListKey(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(line.substr(0, colon));
}

std::optional<UsersListLine> ParseUsersListLine(std::string_view line) {
  const std::size_t first = line.find(':');
  const std::size_t last = line.rfind(':');
  if (first == std::string_view::npos || last == first) return std::nullopt;
  const std::size_t second_last = line.rfind(':', last - 1);
  if (second_last == first) return std::nullopt;
  return UsersListLine{std::string(line.substr(0, first)), std::string(line.substr(first + 1, second_last - first - 1)),
                       std::string(line.substr(second_last + 1, last - second_last - 1)),
                       std::string(line.substr(last + 1))};
}

std::string FormatUsersListLine(const UsersListLine& line) {
  return line.user_id + ":" + line.password + ":" + line.remember + ":" + line.nickname;
}

std::optional<std::vector<std::string>> LoadUsersList(const std::string& path, PasswordSealer& sealer) {
  auto lines = ReadLines(path);
  if (!lines) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& line : *lines) {
    if (line.empty()) continue;
    list.push_back(WithPassword(line, [&](const std::string& field) { return sealer.Open(field); }));
  }
  return list;
}

bool SaveUsersList(const std::string& path, const std::vector<std::string>& lines, PasswordSealer& sealer) {
  std::vector<std::string> sealed;
  for (const auto& line : lines) {
    sealed.push_back(WithPassword(line, [&](const std::string& password) {
      return sealer.Seal(password).value_or(std::string());
    }));
  }
  return ReplaceFileAtomically(path, JoinCrLfLines(sealed));
}

}  // namespace quenta
