/*
 * Tests the program's path and settings helpers: IsSafeNamePart decides whether a name may be
 * joined into a folder path, ClientFolders derives each working folder from the program's own
 * path, and ParseDeploymentSettings reads key=value lines into DeploymentSettings, whose debug
 * word is then handed to DebugModeFromLines.
 */
#include "core/folders.h"

#include <gtest/gtest.h>

#include "core/config_ini.h"
#include "core/deployment.h"

namespace quenta {
namespace {

TEST(IsSafeNamePart, RefusesWhatWouldLeaveTheFolder) {
  for (const char* ok : {"10025", "张三", "a.b", "..a", "a b", ""}) EXPECT_TRUE(IsSafeNamePart(ok)) << ok;
  for (const char* bad : {".", "..", "../x", "a/b", "/", "x/.."}) EXPECT_FALSE(IsSafeNamePart(bad)) << bad;
  // Built with an explicit length of 3 so the NUL byte stays in the string; a plain C string would
  // end at it and test only "a".
  EXPECT_FALSE(IsSafeNamePart(std::string("a\0b", 3)));
}

TEST(ClientFolders, LieBelowTheProgramFolderWithItsCaseKept) {
  // The last path part, the program file itself, is dropped, and each folder is built on the
  // remaining parent, ending with '/'.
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
  // " 345" is still read after its space, while "x" is skipped without stopping the rest of the
  // list.
  EXPECT_EQ(settings.staff_numbers, (std::vector<int>{12, 345, 67890}));
  EXPECT_EQ(settings.debug_word, "w");
}

// An older or hand-written settings file names only the servers: debug mode and the staff numbers
// must still work as built in, and a deployment that names them gets its own.
TEST(DeploymentSettings, BuiltInDebugWordAndStaffNumbersHoldUnlessTheFileNamesOthers) {
  struct Case {
    std::vector<std::string> lines;
    bool debug_by_builtin_word;
    std::vector<int> staff;
    std::vector<int> debug_staff;
  } cases[] = {
      {{"web_server=http://10.0.0.5:80"}, true, {12, 305, 417, 10086, 20017}, {417, 20017}},  // keys missing
      {{"debug_word=other", "staff_numbers=7", "debug_staff_numbers="}, false, {7}, {}},       // named: replaced
      {{"debug_word="}, false, {12, 305, 417, 10086, 20017}, {417, 20017}},                  // empty: never
  };
  for (const Case& c : cases) {
    const DeploymentSettings settings = ParseDeploymentSettings(c.lines);
    // The same built-in word is checked in every case, so it switches debug on only while the
    // parsed settings still hold the default word.
    EXPECT_EQ(DebugModeFromLines({"indebug\tvbn5Q1Q1"}, settings.debug_word), c.debug_by_builtin_word) << c.lines[0];
    EXPECT_EQ(settings.staff_numbers, c.staff) << c.lines[0];
    EXPECT_EQ(settings.debug_staff_numbers, c.debug_staff) << c.lines[0];
  }
}

}  // namespace
}  // namespace quenta
