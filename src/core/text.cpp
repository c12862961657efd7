/*
 * Text helpers: strict UTF-8 validation behind the decode helpers, atoi-style parsing with
 * saturation, percent escaping both ways, ASCII-only case folding and substring replacement.
 */
#include "core/text.h"

#include <climits>

namespace quenta {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  // Each lead byte sets the sequence length and the smallest code point that length may carry;
  // every continuation byte adds six bits.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length;
    unsigned min;
    unsigned code;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the two-byte minimum 0x80, so an overlong form fails; ED A0 80
    // decodes to 0xD800, a surrogate, and fails as well.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  // One invalid byte empties the whole result rather than dropping only that byte.
  if (!IsValidUtf8(utf8)) return {};
  return std::string(utf8);
}

std::string UrlDecodeUtf8(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int byte = EscapedByteAt(text, i);
    if (byte >= 0) {
      decoded += static_cast<char>(byte);
      // "a%2Fb" becomes "a/b", the two hex digits being consumed here; "%zz" or a '%' too near the
      // end is copied as it stands.
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return Utf8ToAnsi(decoded);
}

int DecimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 keeps the long long from overflowing on long digit runs and still
    // lets "-2147483648" reach INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // A positive overflow such as "99999999999" ends as INT_MAX, a negative one as INT_MIN.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

bool IsPositiveNumber(std::string_view text) { return DecimalValue(text) > 0; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int EscapedByteAt(std::string_view text, std::size_t at) {
  // Two characters must follow the '%', so "%4" at the end of the text yields -1.
  if (at + 2 >= text.size() || text[at] != '%') return -1;
  const int high = HexDigitValue(text[at + 1]);
  const int low = HexDigitValue(text[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool IsUnreservedByte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

std::string PercentEncoded(std::string_view text, bool keep_slashes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreservedByte(byte) || (keep_slashes && c == '/')) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      // High nibble first: a space becomes "%20" and byte 0xE4 becomes "%E4".
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A-Z fold, so every other byte must match exactly.
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position, so the text is returned unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes after each match, so matches never overlap: "aaa" with "aa" replaced by
    // "b" gives "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace quenta
