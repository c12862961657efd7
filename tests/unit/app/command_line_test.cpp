#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quenta {
namespace {

TEST(ParseStartArgument, DispatchesByteWise) {
  const struct {
    const char* argument;
    StartKind kind;
    const char* query;
  } cases[] = {
      {"", StartKind::kRunMainWindow, ""},
      {"abc", StartKind::kRunMainWindow, ""},                              // under 4 characters
      {"//autorun/", StartKind::kUnusedArgumentAndRun, ""},                // no '?' anywhere
      {"//messageto/?myuid=7&touid=5", StartKind::kHandOff, "myuid=7&touid=5"},
      {"x//messageto/?touid=5", StartKind::kHandOff, "touid=5"},           // the verb may stand anywhere
      {"//MESSAGETO/?touid=5", StartKind::kUnusedArgumentAndEnd, ""},      // no case folding
      {"//autorun/?boot=1", StartKind::kLogOnStart, "boot=1"},
      {"//autorun///messageto/?a", StartKind::kHandOff, "a"},              // messageto is tested first
      {"//other/?x=1", StartKind::kUnusedArgumentAndEnd, ""},
      {"/?//messageto/", StartKind::kUnusedArgumentAndEnd, ""},            // only the text before '?' counts
      {"//messageto/?a?b", StartKind::kHandOff, "a?b"},                    // the query keeps later '?'
  };
  for (const auto& c : cases) {
    const StartCommand command = ParseStartArgument(c.argument);
    EXPECT_EQ(command.kind, c.kind) << c.argument;
    EXPECT_EQ(command.query, c.query) << c.argument;
  }
}

TEST(IsLogOnBoot, OnlyBootEqualsExactlyOne) {
  EXPECT_TRUE(IsLogOnBoot("boot=1"));
  EXPECT_FALSE(IsLogOnBoot("boot=0"));
  EXPECT_FALSE(IsLogOnBoot("boot=1&x=2"));  // the value runs to the end
  EXPECT_FALSE(IsLogOnBoot("boot"));
  EXPECT_FALSE(IsLogOnBoot("BOOT=1"));
  EXPECT_FALSE(IsLogOnBoot(""));
}

TEST(ParseHandOffQuery, LaterPairsWinAndPairsWithoutEqualsAreIgnored) {
  const HandOffRequest request = ParseHandOffQuery("myuid=1&touid=5&uk=k=v&junk&touid=6&=9&other=3");
  EXPECT_EQ(request.myuid, "1");
  EXPECT_EQ(request.touid, "6");
  EXPECT_EQ(request.uk, "k=v");  // split at the first '=' only
  EXPECT_EQ(ParseHandOffQuery("").myuid, "");
}

TEST(IsEmbeddingSwitch, RecognisesBothSwitchesInAnyCase) {
  for (const char* yes : {"/Embedding", "-embedding", "/AUTOMATION", "-Automation"}) EXPECT_TRUE(IsEmbeddingSwitch(yes)) << yes;
  for (const char* no : {"Embedding", "//Embedding", "/Embeddingx", "//messageto/?a", ""}) {
    EXPECT_FALSE(IsEmbeddingSwitch(no)) << no;
  }
}

}  // namespace
}  // namespace quenta
