// Text helpers. Every text is UTF-8 (the system code page here).
#pragma once

#include <string>
#include <string_view>

namespace quenta {

// "Convert from UTF-8": the text itself when it is valid UTF-8, else the empty text.
std::string Utf8ToAnsi(std::string_view utf8);

// Percent-decoding (a '%' followed by two hex digits becomes one byte; everything else, '+'
// included, is copied), then Utf8ToAnsi.
std::string UrlDecodeUtf8(std::string_view text);

// The leading decimal integer read the way atoi reads it (white space, sign, digits; 0 when there
// is none), saturated to the int range.
int DecimalValue(std::string_view text);
bool IsPositiveNumber(std::string_view text);

// The value of one hex digit, -1 for any other character.
int HexDigitValue(char c);
// The byte of the escape "%XX" that starts at `at` in text, -1 when none does.
int EscapedByteAt(std::string_view text, std::size_t at);

// A-Z a-z 0-9 "-_.~": the bytes an address never needs to escape.
bool IsUnreservedByte(unsigned char byte);

// Every byte other than the unreserved ones (and '/' when keep_slashes) as %XX, upper-case hex.
std::string PercentEncoded(std::string_view text, bool keep_slashes = false);

std::string AsciiLower(std::string_view text);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quenta
