// The real process list, read from /proc.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "integration/platform/support/scratch_environment.h"
#include "platform/gtk/backends.h"

namespace {

using test_support::ChildProcess;

// Members are built in declaration order, so env_ is set up before the backend is made.
class ProcessesTest : public ::testing::Test {
 protected:
  quenta::test::ScratchEnvironment env_;
  std::unique_ptr<platform::Processes> processes_ = platform::gtk::MakeProcesses();
};

// A linear scan by pid. Nothing comes back when the pid is not in the snapshot, which tells
// unlisted processes from listed ones.
std::optional<std::string> NameOf(const std::vector<platform::ProcessEntry>& snapshot, int pid) {
  for (const auto& entry : snapshot) {
    if (entry.pid == pid) return entry.executable_name;
  }
  return std::nullopt;
}

TEST_F(ProcessesTest, SnapshotNamesEachProcessByItsProgramFile) {
  struct Case {
    bool delete_program_file;
    std::string fault;
  };
  const Case cases[] = {
      {false, "the name must be the program file's, not the kernel's 15-byte short name"},
      {true, "a program file replaced while running must not be named \"... (deleted)\""},
  };
  for (const Case& c : cases) {
    // A name longer than the kernel's short name, so that both sources give different answers.
    const std::string program = env_.root() + "/Plovex_Quenta_Probe";
    // The second case copies to the same path the first case left behind, so an existing file must
    // be overwritten.
    std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
    // The name has 19 characters, longer than the kernel's 15-byte short name, so a name from that
    // source would come out cut short.
    ChildProcess probe({"Plovex_Quenta_Probe", "600"}, program);
    ASSERT_NE(probe.pid(), 0);
    // The program file is removed only after the child has started; it keeps running from the
    // removed file.
    if (c.delete_program_file) std::filesystem::remove(program);

    EXPECT_EQ(NameOf(processes_->Snapshot(), probe.pid()), "Plovex_Quenta_Probe") << c.fault;
  }
}

TEST_F(ProcessesTest, SnapshotIsInPidOrderAndHoldsThisProcess) {
  const auto snapshot = processes_->Snapshot();
  ASSERT_FALSE(snapshot.empty());
  // The predicate a.pid >= b.pid finds the first pair that is not strictly increasing. A duplicate
  // pid therefore fails the check as well.
  const auto out_of_order =
      std::adjacent_find(snapshot.begin(), snapshot.end(), [](const auto& a, const auto& b) { return a.pid >= b.pid; });
  EXPECT_TRUE(out_of_order == snapshot.end());
  // The trace line must carry the same count of entries as the returned snapshot.
  EXPECT_TRUE(env_.HasTraceLine({"processes", "snapshot", std::to_string(snapshot.size())}));
  EXPECT_EQ(processes_->CurrentPid(), static_cast<int>(::getpid()));
  EXPECT_EQ(NameOf(snapshot, ::getpid()), std::filesystem::path(TEST_PROGRAM_PATH).filename().string());
}

TEST_F(ProcessesTest, CurrentExecutablePathIsThisProgramsFile) {
  EXPECT_EQ(processes_->CurrentExecutablePath(), std::filesystem::canonical(TEST_PROGRAM_PATH).string());
}

// Instances are found by name; one of another display (the same user logged in twice, or another
// virtual desktop) has no window here and must not stand in for the instance that has.
TEST_F(ProcessesTest, SnapshotListsOnlyProcessesOfThisDisplay) {
  // The value is saved because setenv changes this test process's own environment, which later
  // tests and children inherit.
  const char* const saved = std::getenv("DISPLAY");
  const std::string restore = saved ? saved : "";
  // A child takes DISPLAY as it is at spawn time, so it is set before each child starts.
  const auto started_with_display = [](const char* display) {
    if (display) {
      ::setenv("DISPLAY", display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    return std::make_unique<ChildProcess>(std::vector<std::string>{"sleep", "600"});
  };
  const auto same = started_with_display(":77");
  const auto other = started_with_display(":78");
  const auto none = started_with_display(nullptr);
  ::setenv("DISPLAY", ":77", 1);
  const auto snapshot = processes_->Snapshot();
  // DISPLAY goes back to its saved value, or is unset, right after the snapshot and before any
  // check runs.
  if (saved) {
    ::setenv("DISPLAY", restore.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
  EXPECT_TRUE(NameOf(snapshot, same->pid())) << "a process of this display";
  EXPECT_FALSE(NameOf(snapshot, other->pid())) << "a process of another display";
  EXPECT_FALSE(NameOf(snapshot, none->pid())) << "a process of no display";
}

}  // namespace
