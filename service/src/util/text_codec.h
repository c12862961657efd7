// Percent-encoding and the decoding of query strings and form bodies. Every text the service takes
// in is UTF-8; anything else is refused where it comes in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenta::service {

// Every byte but A-Z a-z 0-9 - _ . ~ becomes %XX (upper-case hex).
std::string PercentEncode(std::string_view text);

// %XX becomes its byte; with plus_as_space a '+' becomes a space. Nothing when an escape is broken
// or the result is not UTF-8.
std::optional<std::string> PercentDecode(std::string_view text, bool plus_as_space);

bool IsUtf8(std::string_view text);

// True when a byte below 0x20 or 0x7F is in the text.
bool HasControlCharacters(std::string_view text);

// The pairs of a query string or an application/x-www-form-urlencoded body, in order.
class FormFields {
 public:
  using Pair = std::pair<std::string, std::string>;

  FormFields() = default;
  explicit FormFields(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

  // The first value of a name.
  std::optional<std::string> Get(std::string_view name) const;
  const std::vector<Pair>& pairs() const { return pairs_; }

 private:
  std::vector<Pair> pairs_;
};

// "a=1&b=x+y": '+' is a space; a pair without '=' has the empty value; empty pairs are skipped.
// Nothing when a name or value does not decode.
std::optional<FormFields> ParseFormFields(std::string_view text);

// A decimal number of at most 18 digits (no sign, no spaces), so it always fits an int64.
std::optional<long long> ParseCount(std::string_view text);

}  // namespace quenta::service
