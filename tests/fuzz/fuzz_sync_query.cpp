// The query strings of the sync poll and the upload, and form decoding under them: what decodes
// encodes back to itself, and what the checks let through is what the service relies on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "util/text_codec.h"
#include "web/client_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenta::service;
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (const auto fields = ParseFormFields(text)) {
    std::string encoded;
    for (const auto& [name, value] : fields->pairs()) {
      FUZZ_CHECK(IsUtf8(name) && IsUtf8(value));
      encoded += (encoded.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
    }
    const auto again = ParseFormFields(encoded);
    FUZZ_CHECK(again.has_value() && again->pairs() == fields->pairs());
  }
  if (IsUtf8(text)) FUZZ_CHECK(PercentDecode(PercentEncode(text), false) == text);

  if (const auto sync = ParseSyncQuery(text); sync.ok()) {
    const auto fields = ParseFormFields(text);
    FUZZ_CHECK(fields.has_value());
    FUZZ_CHECK(sync->session_id == fields->Get("SS_ID").value_or(""));
    FUZZ_CHECK(sync->last_id >= 0);
    FUZZ_CHECK(!sync->uidnow.empty() && sync->uidnow.find_first_not_of("0123456789") == std::string::npos);
  } else {
    FUZZ_CHECK(sync.failure().status == 400);
  }
  if (const auto upload = ParseUploadQuery(text); upload.ok()) {
    FUZZ_CHECK(upload->session_id == ParseFormFields(text)->Get("SS_ID").value_or(""));
  } else {
    FUZZ_CHECK(upload.failure().status == 400);
  }
  return 0;
}
