#include "core/config_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"
#include "support/temp_dir.h"

namespace quenta {
namespace {

constexpr const char* kWord = "vbn5Q1Q1";

TEST(ReadDebugMode, MissingFileIsCreatedEmptyAndLeavesDebugOff) {
  testing::TempDir dir;
  const std::string path = dir / "config.ini";
  EXPECT_FALSE(ReadDebugMode(path, kWord));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(testing::Slurp(path), "");
}

TEST(ReadDebugMode, OnlyTheExactDebugWordAfterATabCounts) {
  const struct {
    const char* content;
    bool debug;
  } cases[] = {
      {"indebug\tvbn5Q1Q1\r\n", true},                      // CR LF line end
      {"indebug\tvbn5Q1Q1", true},                          // no line end at all
      {"\n\nother\tx\nindebug\tvbn5Q1Q1\n", true},          // empty lines and other keys are skipped
      {"indebug vbn5Q1Q1\n", false},                        // a space is not the separator
      {"indebug\tVBN5q1q1\n", false},                       // the word is case-sensitive
      {"indebug\tvbn5Q1Q1 \n", false},                      // the whole value must match
      {"InDebug\tvbn5Q1Q1\n", false},                       // so is the key
      {"indebug\tvbn5Q1Q1\nindebug\toff\n", false},         // the last line counts
      {"indebug\toff\nindebug\tvbn5Q1Q1\n", true},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    testing::Spit(dir / "config.ini", c.content);
    EXPECT_EQ(ReadDebugMode(dir / "config.ini", kWord), c.debug) << c.content;
  }
}

TEST(ReadDebugMode, WithoutADeployedDebugWordNothingSwitchesItOn) {
  testing::TempDir dir;
  testing::Spit(dir / "config.ini", "indebug\t\n");
  EXPECT_FALSE(ReadDebugMode(dir / "config.ini", ""));
}

}  // namespace
}  // namespace quenta
