// Decoding of query strings and forms, and the checks of the sync and upload queries.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "util/text_codec.h"
#include "web/client_queries.h"

namespace {

using quenta::service::FormFields;
using quenta::service::ParseFormFields;
using quenta::service::ParseSyncQuery;
using quenta::service::ParseUploadQuery;
using quenta::service::PercentDecode;
using quenta::service::PercentEncode;

// The cases show what the decoder keeps and drops. Empty text gives no pairs, and empty segments
// between '&' signs are skipped. A segment without '=' gets an empty value, while "=v" gets an
// empty key. Repeated keys stay in order. Only the first '=' splits, and '+' becomes a space in
// values.
TEST(FormFieldsTest, DecodesPairsInOrder) {
  struct Case {
    const char* text;
    std::vector<FormFields::Pair> pairs;
  };
  const Case cases[] = {
      {"", {}},
      {"a=1&b=x+y", {{"a", "1"}, {"b", "x y"}}},
      {"a=%E4%BD%A0%e5%a5%bd&a=2", {{"a", "你好"}, {"a", "2"}}},
      {"&&flag&=v&k=", {{"flag", ""}, {"", "v"}, {"k", ""}}},
      {"k=a%26b%3Dc%2B", {{"k", "a&b=c+"}}},
      {"k=1=2", {{"k", "1=2"}}},
  };
  for (const Case& c : cases) {
    const auto fields = ParseFormFields(c.text);
    // ASSERT_TRUE leaves the whole test on the first refused case, so the dereference below never
    // meets an empty result.
    ASSERT_TRUE(fields) << c.text;
    EXPECT_EQ(fields->pairs(), c.pairs) << c.text;
  }
}

TEST(FormFieldsTest, RefusesWhatDoesNotDecodeToUtf8) {
  // Each text must be refused. The cases are a '%' with fewer than two hex digits after it, a pair
  // that is not hex, and escapes or raw bytes whose decoded bytes are not valid UTF-8, in a key as
  // well as a value.
  for (const char* text : {"a=%", "a=%4", "a=%zz", "a=%FF", "%C0%AF=1", "a=%ED%A0%80", "a=\xFF"}) {
    EXPECT_FALSE(ParseFormFields(text)) << text;
  }
}

TEST(FormFieldsTest, EncodingRoundTrips) {
  const std::string texts[] = {"", "plain-._~", "a b&c=d+e%f/g?h", "中文 テキスト 😀",
                               std::string("\x7F\x01", 2)};
  // The encoded text may hold only unreserved characters and '%', so every other byte, control
  // bytes included, travels escaped. Decoding it must give back the exact bytes.
  for (const std::string& text : texts) {
    const std::string encoded = PercentEncode(text);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
              std::string::npos)
        << encoded;
    EXPECT_EQ(PercentDecode(encoded, false), text);
  }
  // The second argument of PercentDecode chooses whether '+' is read as a space, so a literal '+'
  // survives only with it off.
  EXPECT_EQ(PercentDecode("a+b", false), "a+b");
  EXPECT_EQ(PercentDecode("a+b", true), "a b");
}

// Absent or empty fields fall back to a session of "", a lastid of 0 and a uidnow of "0". The
// fields shown, active, reconnect and idle are checked but not kept, and "idle=-1" is accepted.
TEST(SyncQueryTest, ReadsWhatTheClientSends) {
  struct Case {
    const char* query;
    std::string session;
    long long last_id;
    std::string uidnow;
  };
  const Case cases[] = {
      {"SS_ID=0123456789abcdef0123456789abcdef&lastid=17&shown=1&active=0&reconnect=0&idle=120&uidnow=5",
       "0123456789abcdef0123456789abcdef", 17, "5"},
      {"SS_ID=x", "x", 0, "0"},
      {"", "", 0, "0"},
      {"lastid=&uidnow=&shown=&idle=-1", "", 0, "0"},
  };
  for (const Case& c : cases) {
    const auto query = ParseSyncQuery(c.query);
    ASSERT_TRUE(query.ok()) << c.query << ": " << query.failure().message;
    EXPECT_EQ(query->session_id, c.session) << c.query;
    EXPECT_EQ(query->last_id, c.last_id) << c.query;
    EXPECT_EQ(query->uidnow, c.uidnow) << c.query;
  }
}

// One bad field fails the whole query with 400. The cases are non-digits, a negative lastid or
// uidnow, an exponent, a value past the range of long long, and an undecodable escape in any
// field, SS_ID included.
TEST(SyncQueryTest, RefusesBadNumbers) {
  for (const char* query : {"lastid=abc", "lastid=-1", "lastid=1e3", "lastid=9999999999999999999", "uidnow=x",
                            "uidnow=-3", "shown=yes", "active=1.5", "reconnect=--1", "idle=%", "SS_ID=%FF"}) {
    const auto parsed = ParseSyncQuery(query);
    ASSERT_FALSE(parsed.ok()) << query;
    EXPECT_EQ(parsed.failure().status, 400) << query;
  }
}

// source may be negative, as -50 is, or absent. When present it must be a number, so "abc" and a
// bare "-" fail, as does a broken escape in SS_ID.
TEST(UploadQueryTest, ReadsTheSessionAndChecksTheSource) {
  const auto client = ParseUploadQuery("source=-50&SS_ID=0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(client.ok());
  EXPECT_EQ(client->session_id, "0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(ParseUploadQuery("SS_ID=a").ok());
  for (const char* query : {"source=abc&SS_ID=a", "source=-&SS_ID=a", "SS_ID=%"}) {
    EXPECT_FALSE(ParseUploadQuery(query).ok()) << query;
  }
}

}  // namespace
