/*
 * Cleans a wanted name byte by byte, with IsKept deciding which bytes stay.
 */
#include "util/file_names.h"

namespace quenta::service {

namespace {

constexpr std::size_t kMaxLength = 100;

bool IsKept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string SafeFileName(std::string_view wanted) {
  std::string name;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (IsKept(wanted[i])) {
      name += wanted[i];
      continue;
    }
    // A two-byte "é" gives a single '_'.
    name += '_';
    // One mark for a whole multi-byte character.
    if (static_cast<unsigned char>(wanted[i]) >= 0xC0) {
      while (i + 1 < wanted.size() && IsContinuationByte(wanted[i + 1])) ++i;
    }
  }
  // Dots are stripped only after replacement: "..a" becomes "a", and "..." becomes empty.
  const std::size_t first = name.find_first_not_of('.');
  name.erase(0, first == std::string::npos ? name.size() : first);
  if (name.size() > kMaxLength) name.resize(kMaxLength);
  return name;
}

// A name passes only if cleaning leaves it unchanged; "a b" fails because it would become "a_b".
bool IsSafeFileName(std::string_view name) { return !name.empty() && SafeFileName(name) == name; }

}  // namespace quenta::service
