/*
 * Parses dotted versions into at most eight numeric parts and compares them part by part;
 * IsVersion and CompareVersions both rest on this one parse.
 */
#include "util/version.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quenta::service {

namespace {

constexpr std::size_t kMaxParts = 8;
// Nine digits are at most 999,999,999, which fits a uint32, so a part value cannot wrap.
constexpr std::size_t kMaxDigits = 9;

std::optional<std::vector<std::uint32_t>> Parts(std::string_view text) {
  std::vector<std::uint32_t> parts;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view digits = text.substr(0, dot);
    // Empty digits refuse "1..2", ".1" and "1."; the count test runs before a ninth part could be
    // added.
    if (digits.empty() || digits.size() > kMaxDigits || parts.size() == kMaxParts) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

bool IsVersion(std::string_view text) { return Parts(text).has_value(); }

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  const auto left = Parts(a);
  const auto right = Parts(b);
  if (!left || !right) return std::nullopt;
  // The comparison is numeric, not textual: "1.2" against "1.10" compares 2 with 10 and gives -1.
  for (std::size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
    const std::uint32_t x = i < left->size() ? (*left)[i] : 0;
    const std::uint32_t y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace quenta::service
