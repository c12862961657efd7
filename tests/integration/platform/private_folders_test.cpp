// The backend's folder steps for what it keeps of the user's: tightening a folder of its own and
// removing a whole store, against the real file system. Links are never followed: what they point
// at is someone else's, or the user's elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "integration/support/temp_folder.h"
#include "platform/gtk/files.h"

namespace platform::gtk {
namespace {

using quenta::testing::FileMode;
using quenta::testing::Spit;

TEST(PrivateFolders, MakePrivateTightensOnlyARealFolder) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& root)> make;  // returns the path to tighten
    bool made_private;
    mode_t target_mode;  // of root + "/target" afterwards
  };
  const std::vector<Case> cases = {
      {"a folder open to others", [](const std::string& root) {
         ::mkdir((root + "/target").c_str(), 0755);
         return root + "/target";
       }, true, 0700},
      {"an already private folder", [](const std::string& root) {
         ::mkdir((root + "/target").c_str(), 0700);
         return root + "/target";
       }, true, 0700},
      // a link put in its place must not pass on the mode change to what it points at
      {"a link to a folder", [](const std::string& root) {
         ::mkdir((root + "/target").c_str(), 0755);
         ::symlink((root + "/target").c_str(), (root + "/link").c_str());
         return root + "/link";
       }, false, 0755},
      {"nothing there", [](const std::string& root) { return root + "/missing"; }, false, 0},
  };
  for (const Case& c : cases) {
    test_support::TempFolder root;
    const std::string path = c.make(root.path());
    EXPECT_EQ(MakePrivate(path), c.made_private) << c.what;
    EXPECT_EQ(FileMode(root.path() + "/target"), c.target_mode) << c.what;
  }
}

TEST(PrivateFolders, RemoveTreeRemovesLinksNeverWhatTheyPointAt) {
  test_support::TempFolder root;
  const std::string elsewhere = root.path() + "/elsewhere";
  ::mkdir(elsewhere.c_str(), 0700);
  Spit(elsewhere + "/kept", "the user's own");
  const std::string store = root.path() + "/store";
  ::mkdir(store.c_str(), 0755);
  ::mkdir((store + "/deep").c_str(), 0700);
  Spit(store + "/deep/entry", "SS_ID=old");
  ::symlink(elsewhere.c_str(), (store + "/deep/folder-link").c_str());
  ::symlink((elsewhere + "/kept").c_str(), (store + "/file-link").c_str());
  const std::string store_link = root.path() + "/store-link";
  ::symlink(elsewhere.c_str(), store_link.c_str());

  EXPECT_TRUE(RemoveTree(store));
  EXPECT_TRUE(RemoveTree(store_link)) << "a link in the store's place goes as a link";
  EXPECT_TRUE(RemoveTree(root.path() + "/missing")) << "nothing there is nothing left";
  struct stat info;
  EXPECT_NE(::lstat(store.c_str(), &info), 0);
  EXPECT_NE(::lstat(store_link.c_str(), &info), 0);
  EXPECT_EQ(test_support::ReadFile(elsewhere + "/kept"), "the user's own");
}

}  // namespace
}  // namespace platform::gtk
