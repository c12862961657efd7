// The local setup file may only be made directly in the program folder's "setUp/" folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"
#include "updater/setup_file.h"

namespace {

using quenta::updater::CreateSetupFile;

TEST(SetupFileTest, OnlyAFileDirectlyInTheSetupFolderIsMade) {
  quenta::testing::TempDir dir;
  const std::string program = dir.path();
  const std::string setup = program + "setUp/";
  std::filesystem::create_directories(program + "setUp/inner");
  std::filesystem::create_directory(program + "elsewhere");
  quenta::testing::Spit(program + "elsewhere/victim", "keep me");
  std::filesystem::create_symlink(program + "elsewhere/victim", setup + "linked.bin");
  ASSERT_EQ(::mkfifo((setup + "pipe.bin").c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::string setup_folder;
    std::string local_path;
    bool made;
  };
  const Case cases[] = {
      {"a file in setUp", setup, setup + "quenta_setup.bin", true},
      {"dot-dot out of setUp", setup, setup + "../elsewhere/victim", false},
      {"dot-dot alone", setup, setup + "..", false},
      {"a folder below setUp", setup, setup + "inner/x.bin", false},
      {"another root", setup, "/tmp/quenta_setup.bin", false},
      {"setUp itself", setup, setup, false},
      // Bytes written through a link would land outside.
      {"a symbolic link in setUp", setup, setup + "linked.bin", false},
      {"a FIFO in the file's place", setup, setup + "pipe.bin", false},
      // The folder is not made here: the client makes it before it starts the updater.
      {"no setUp folder", program + "missing/", program + "missing/quenta_setup.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<bool>(CreateSetupFile(c.setup_folder, c.local_path)), c.made);
  }
  // Only the user may touch a setup file before its signature is checked.
  EXPECT_EQ(quenta::testing::FileMode(setup + "quenta_setup.bin"), 0600u);
  EXPECT_EQ(quenta::testing::Slurp(program + "elsewhere/victim"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(program + "missing"));
}

TEST(SetupFileTest, ASetupFolderThatIsALinkIsRefused) {
  quenta::testing::TempDir dir;
  std::filesystem::create_directory(dir / "elsewhere");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "setUp");
  EXPECT_FALSE(CreateSetupFile(dir / "setUp/", dir / "setUp/quenta_setup.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere/quenta_setup.bin"));
}

TEST(SetupFileTest, AnOlderFileIsEmptiedUnlessItIsInUse) {
  quenta::testing::TempDir dir;
  std::filesystem::create_directory(dir / "setUp");
  const std::string path = dir / "setUp/quenta_setup.bin";
  quenta::testing::Spit(path, "an older setup");
  {
    const auto file = CreateSetupFile(dir / "setUp/", path);
    ASSERT_TRUE(file);
    EXPECT_EQ(quenta::testing::Slurp(path), "");
    quenta::testing::Spit(path, "being written");
    // A second updater cannot take the file while the first writes it.
    EXPECT_FALSE(CreateSetupFile(dir / "setUp/", path));
  }
  EXPECT_EQ(quenta::testing::Slurp(path), "being written");
}

}  // namespace
