#include "platform/gtk/http_headers.h"

#include <algorithm>

namespace platform::gtk {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::optional<std::pair<std::string, std::string>> ParseField(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = Trim(line.substr(0, colon));
  if (name.empty()) return std::nullopt;
  return std::pair{std::string(name), std::string(Trim(line.substr(colon + 1)))};
}

}  // namespace

bool HeaderList::AddLines(std::string_view lines) {
  std::vector<std::pair<std::string, std::string>> parsed;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto field = ParseField(line);
    if (!field) return false;
    parsed.push_back(std::move(*field));
  }
  for (auto& field : parsed) Insert(std::move(field));
  return true;
}

bool HeaderList::AddLine(std::string_view line) {
  auto field = ParseField(line);
  if (!field) return false;
  Insert(std::move(*field));
  return true;
}

void HeaderList::Insert(std::pair<std::string, std::string> field) {
  if (!Find(field.first)) fields_.push_back(std::move(field));
}

std::optional<std::string> HeaderList::Find(std::string_view name) const {
  const auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& field) { return SameName(field.first, name); });
  if (it == fields_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> HeaderList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(fields_.size());
  for (const auto& [name, value] : fields_) lines.push_back(name + ": " + value);
  return lines;
}

}  // namespace platform::gtk
