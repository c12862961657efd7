#include "core/folders.h"

#include <gtest/gtest.h>

#include "core/deployment.h"

namespace quenta {
namespace {

TEST(IsSafeNamePart, RefusesWhatWouldLeaveTheFolder) {
  for (const char* ok : {"10025", "张三", "a.b", "..a", "a b", ""}) EXPECT_TRUE(IsSafeNamePart(ok)) << ok;
  for (const char* bad : {".", "..", "../x", "a/b", "/", "x/.."}) EXPECT_FALSE(IsSafeNamePart(bad)) << bad;
  EXPECT_FALSE(IsSafeNamePart(std::string("a\0b", 3)));
}

TEST(ClientFolders, LieBelowTheProgramFolderWithItsCaseKept) {
  const ClientFolders folders = ClientFolders::ForProgram("/opt/Quenta/Plovex_Quenta");
  EXPECT_EQ(folders.program, "/opt/Quenta/");
  EXPECT_EQ(folders.setup, "/opt/Quenta/setUp/");
  EXPECT_EQ(folders.temp_msg, "/opt/Quenta/temp/msg/");
  EXPECT_EQ(folders.temp_screenshot, "/opt/Quenta/temp/screenshot/");
  EXPECT_EQ(folders.log, "/opt/Quenta/log/");
}

TEST(DeploymentSettings, ReadsKnownKeysAndKeepsDefaultsForTheRest) {
  const DeploymentSettings settings = ParseDeploymentSettings(
      {"# comment", "web_server=https://chat.example:8443/", "staff_numbers=12, 345,x,67890", "debug_word=w",
       "unknown=1", "noequals"});
  EXPECT_EQ(settings.web_server, "https://chat.example:8443");  // a trailing '/' would double the paths'
  EXPECT_EQ(settings.image_server, DeploymentSettings{}.image_server);
  EXPECT_EQ(settings.staff_numbers, (std::vector<int>{12, 345, 67890}));
  EXPECT_EQ(settings.debug_word, "w");
}

}  // namespace
}  // namespace quenta
