// The real registry stand-in: the per-user registry file and the Run key's autostart entries.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "integration/platform/support/scratch_environment.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "platform/gtk/backends.h"
#include "support/temp_folder.h"

namespace {

using platform::kInstallationKey;
using platform::kRunKey;
using test_support::ReadFile;

class RegistryTest : public ::testing::Test {
 protected:
  std::string AutostartEntry(const std::string& name) const { return env_.config() + "/autostart/" + name + ".desktop"; }

  quenta::test::ScratchEnvironment env_;
  std::unique_ptr<platform::Registry> registry_ = platform::gtk::MakeRegistry();
};

TEST_F(RegistryTest, ValuesComeBackAsWrittenThroughTheFile) {
  struct Case {
    std::string name;
    std::string value;
  };
  const Case cases[] = {
      {"exepath", "/opt/quenta/Plovex_Quenta"},
      {"a=b", "x=y=z"},                                   // '=' must not move the name/value split
      {"lines", "one\ntwo\r\nthree\r"},                   // line ends would start lines of their own
      {"escapes", "C:\\new\\table\\"},                     // "\n" typed as text is not a line end
      {"[looks like a key]", "]"},                        // a name in brackets is not a key line
      {"\\=", "\\"},                                      // escape characters in the name itself
      {"", "the default value"},                          // the unnamed value
      {"empty", ""},
      {"cjk", "聊天客户端 用户"},                         // UTF-8 bytes pass untouched
      {"nul", std::string("a\0b", 3)},
  };
  const std::string odd_key = "SOFTWARE\\quenta\\odd=[key]";  // '=' and brackets in a key path
  {
    const auto key = registry_->Create(kInstallationKey);
    const auto other = registry_->Create(odd_key);
    ASSERT_TRUE(key && other);
    for (const Case& c : cases) ASSERT_TRUE(key->WriteString(c.name, c.value)) << c.name;
    ASSERT_TRUE(other->WriteString("exepath", "other key"));
  }

  // A registry made afresh can only know the values from the file.
  const auto reread = platform::gtk::MakeRegistry();
  const auto key = reread->Open(kInstallationKey);
  ASSERT_TRUE(key);
  for (const Case& c : cases) EXPECT_EQ(key->ReadString(c.name, 4096), c.value) << c.name;
  EXPECT_EQ(key->ReadString("missing", 4096), std::nullopt);
  const auto other = reread->Open(odd_key);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->ReadString("exepath", 4096), "other key");
}

TEST_F(RegistryTest, OnlyCreatedKeysOpenAndTheFileIsPrivate) {
  // A missing installation key is what tells the client it was never installed.
  EXPECT_EQ(registry_->Open(kInstallationKey), nullptr);

  ASSERT_TRUE(registry_->Create(kInstallationKey));
  EXPECT_TRUE(registry_->Open(kInstallationKey));
  EXPECT_TRUE(platform::gtk::MakeRegistry()->Open(kInstallationKey));
  EXPECT_EQ(registry_->Open("SOFTWARE\\quenta\\sub"), nullptr);

  EXPECT_EQ(quenta::testing::FileMode(env_.config() + "/quenta"), 0700u);
  EXPECT_EQ(quenta::testing::FileMode(env_.config() + "/quenta/registry.ini"), 0600u);
}

TEST_F(RegistryTest, ReadStringRefusesValuesThatDoNotFitMaxBytes) {
  struct Case {
    std::size_t value_bytes;
    std::size_t max_bytes;
    bool fits;
  };
  const Case cases[] = {
      {199, 200, true},   // the terminator takes the last byte
      {200, 200, false},  // no room left for the terminator
      {200, 201, true},
      {0, 1, true},
      {0, 0, false},
  };
  // Both kinds of key follow the same rule.
  for (const std::string_view key_path : {kInstallationKey, kRunKey}) {
    const auto key = registry_->Create(key_path);
    ASSERT_TRUE(key);
    for (const Case& c : cases) {
      const std::string value(c.value_bytes, 'v');
      ASSERT_TRUE(key->WriteString("Plovex_Quenta", value));
      EXPECT_EQ(key->ReadString("Plovex_Quenta", c.max_bytes).has_value(), c.fits)
          << key_path << ": " << c.value_bytes << " bytes, max " << c.max_bytes;
    }
  }
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  for (const std::string_view key_path : {kInstallationKey, kRunKey}) {
    const auto key = registry_->Create(key_path);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("gone", "1"));
    ASSERT_TRUE(key->WriteString("kept", "2"));

    EXPECT_TRUE(key->DeleteValue("gone")) << key_path;
    EXPECT_EQ(key->ReadString("gone", 100), std::nullopt) << key_path;
    EXPECT_EQ(key->ReadString("kept", 100), "2") << key_path;
    EXPECT_FALSE(key->DeleteValue("gone")) << key_path << ": a second delete finds nothing";
  }
  EXPECT_FALSE(std::filesystem::exists(AutostartEntry("gone")));
}

TEST_F(RegistryTest, WritersInTwoProcessesLoseNothing) {
  ASSERT_TRUE(registry_->Create(kInstallationKey));
  constexpr int kValuesPerWriter = 40;
  const auto write_values = [](char writer) {
    const auto key = platform::gtk::MakeRegistry()->Open(kInstallationKey);
    for (int i = 0; key && i < kValuesPerWriter; ++i) {
      if (!key->WriteString(writer + std::to_string(i), std::string(1, writer))) return 1;
    }
    return key ? 0 : 1;
  };
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) ::_exit(write_values(static_cast<char>('a' + w)));
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // Without the lock, one writer's read-modify-write replaces the other's values.
  const auto key = registry_->Open(kInstallationKey);
  ASSERT_TRUE(key);
  for (const char writer : {'a', 'b'}) {
    for (int i = 0; i < kValuesPerWriter; ++i) {
      EXPECT_EQ(key->ReadString(writer + std::to_string(i), 10), std::string(1, writer)) << writer << i;
    }
  }
}

TEST_F(RegistryTest, RunValueIsTheExecLineOfAnAutostartEntry) {
  // The Run key opens without being created: the autostart folder is made for it.
  const auto run = registry_->Open(kRunKey);
  ASSERT_TRUE(run);
  EXPECT_TRUE(std::filesystem::is_directory(env_.config() + "/autostart"));

  // Quotes, spaces and '%' would all be changed by desktop-entry quoting; the value is kept as is.
  const std::string command = "\"/opt/Plovex Quenta/Plovex_Quenta\" -autorun 100%";
  ASSERT_TRUE(run->WriteString("Plovex_Quenta", command));
  EXPECT_EQ(ReadFile(AutostartEntry("Plovex_Quenta")),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Plovex_Quenta\n"
            "Icon=Plovex_Quenta\n"
            "Exec=\"/opt/Plovex Quenta/Plovex_Quenta\" -autorun 100%\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(run->ReadString("Plovex_Quenta", 260), command);
  EXPECT_TRUE(env_.HasTraceLine({"registry", "write", std::string(kRunKey), "Plovex_Quenta", command}));

  // An entry written by another program: only the main group's Exec= line is the value.
  std::ofstream(AutostartEntry("other")) << "[Desktop Action quit]\nExec=wrong\n"
                                         << "[Desktop Entry]\nName=x\nExec=env A=\"b c\" prog %u\nExec=later\n";
  EXPECT_EQ(run->ReadString("other", 260), "env A=\"b c\" prog %u");
  std::ofstream(AutostartEntry("no-exec")) << "[Desktop Entry]\nName=x\n";
  EXPECT_EQ(run->ReadString("no-exec", 260), std::nullopt);
  EXPECT_EQ(run->ReadString("absent", 260), std::nullopt);
}

// The "key=value" lines of a desktop entry's main group that name and picture it.
std::map<std::string, std::string> NameAndIcon(const std::string& entry) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(entry);
  bool main_group = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with('[')) main_group = line == "[Desktop Entry]";
    if (main_group && (line.starts_with("Name=") || line.starts_with("Icon="))) {
      fields.emplace(line.substr(0, 4), line.substr(5));
    }
  }
  return fields;
}

TEST_F(RegistryTest, RunEntryLooksLikeTheInstalledLauncher) {
  // The install step puts the launcher into the menu; the log-on entry must show as the same program.
  const std::string staged = env_.root() + "/staged";
  std::filesystem::create_directories(staged);
  std::ofstream(staged + "/Plovex_Quenta") << "program";
  test_support::ScopedEnv data_home("XDG_DATA_HOME", env_.root() + "/data");
  test_support::OutputOf({"bash", INSTALL_FILES_PATH, staged, env_.root() + "/installed", "/bin/true"});
  const auto launcher = NameAndIcon(ReadFile(env_.root() + "/data/applications/Plovex_Quenta.desktop"));
  ASSERT_EQ(launcher.size(), 2u) << "the launcher has a name and an icon";

  const auto run = registry_->Open(kRunKey);
  ASSERT_TRUE(run && run->WriteString("Plovex_Quenta", env_.root() + "/installed/Plovex_Quenta"));
  EXPECT_EQ(NameAndIcon(ReadFile(AutostartEntry("Plovex_Quenta"))), launcher);
}

TEST_F(RegistryTest, RunKeyRefusesWhatCannotBeAnEntry) {
  const auto run = registry_->Open(kRunKey);
  ASSERT_TRUE(run);
  struct Case {
    std::string name;
    std::string value;
    std::string fault;
  };
  const Case cases[] = {
      {"../escape", "x", "a name that leaves the autostart folder"},
      {"a/b", "x", "a name with a folder"},
      {".", "x", "the folder itself"},
      {"..", "x", "the parent folder"},
      {"", "x", "a name that makes a hidden \".desktop\" file"},
      {std::string("a\0b", 3), "x", "a NUL that would cut the file name"},
      {"two\nlines", "x", "a name that would add an entry line"},
      {"Plovex_Quenta", "prog\nHidden=true", "a value that would add an entry line"},
  };
  for (const Case& c : cases) EXPECT_FALSE(run->WriteString(c.name, c.value)) << c.fault;
  EXPECT_TRUE(std::filesystem::is_empty(env_.config() + "/autostart"));
}

TEST_F(RegistryTest, RunKeyFailsOnlyWhenItsFolderCannotExist) {
  std::filesystem::create_directories(env_.config());
  std::ofstream(env_.config() + "/autostart") << "a file where the folder belongs";
  EXPECT_EQ(registry_->Open(kRunKey), nullptr);
}

}  // namespace
