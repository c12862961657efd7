/*
 * Decodes percent-escaped and form-encoded text and checks it as UTF-8, so every string taken from
 * a query or a form passes one UTF-8 test; encoding is left to the shared text helper.
 * ParseFormFields splits on '&' and '=' first, then decodes each name and value through
 * PercentDecode. ParseCount reads plain digit strings.
 */
#include "util/text_codec.h"

#include "core/text.h"

namespace quenta::service {

std::string PercentEncode(std::string_view text) { return quenta::PercentEncoded(text); }

std::optional<std::string> PercentDecode(std::string_view text, bool plus_as_space) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      const int byte = quenta::EscapedByteAt(text, i);
      if (byte < 0) return std::nullopt;
      decoded += static_cast<char>(byte);
      // Skips the two hex digits of the escape, so "a%41+b" with plus_as_space gives "aA b".
      i += 2;
    } else if (c == '+' && plus_as_space) {
      decoded += ' ';
    } else {
      decoded += c;
    }
  }
  // The check runs on the whole result, since the escaped bytes of one multi-byte character are
  // only UTF-8 together.
  if (!IsUtf8(decoded)) return std::nullopt;
  return decoded;
}

// The client's converter gives back the empty text for anything that is not UTF-8.
bool IsUtf8(std::string_view text) { return quenta::Utf8ToAnsi(text).size() == text.size(); }

bool HasControlCharacters(std::string_view text) {
  for (const char c : text) {
    // The cast keeps bytes of 0x80 and above, which UTF-8 letters use, from reading as negative
    // and so as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::optional<std::string> FormFields::Get(std::string_view name) const {
  for (const Pair& pair : pairs_) {
    if (pair.first == name) return pair.second;
  }
  return std::nullopt;
}

std::optional<FormFields> ParseFormFields(std::string_view text) {
  std::vector<FormFields::Pair> pairs;
  while (!text.empty()) {
    const std::size_t end = text.find('&');
    const std::string_view piece = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // "a=1&&b" keeps (a,1) and (b, empty); a doubled or trailing '&' leaves empty pieces, which
    // are skipped here.
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    std::optional<std::string> name = PercentDecode(piece.substr(0, equals), true);
    std::optional<std::string> value =
        PercentDecode(equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1), true);
    if (!name || !value) return std::nullopt;
    pairs.emplace_back(std::move(*name), std::move(*value));
  }
  return FormFields(std::move(pairs));
}

std::optional<long long> ParseCount(std::string_view text) {
  // 18 digits stay below 10^18, under the int64 maximum of about 9.2·10^18, so the loop cannot
  // overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace quenta::service
