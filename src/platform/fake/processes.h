// A process table shared by the fake instances of one test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace platform::fake {

// One table is shared by every FakeProcesses of a test, so Start and End show up in all their
// snapshots.
class FakeProcessTable {
 public:
  // Starting a pid that is already listed replaces its name.
  void Start(int pid, std::string executable_name) { processes_[pid] = std::move(executable_name); }
  void End(int pid) { processes_.erase(pid); }
  // Entries are copied in ascending pid order, because std::map iterates that way.
  std::vector<ProcessEntry> Snapshot() const {
    std::vector<ProcessEntry> entries;
    for (const auto& [pid, name] : processes_) entries.push_back({pid, name});
    return entries;
  }

 private:
  std::map<int, std::string> processes_;  // ordered by process id, like a /proc walk
};

// One instance's view: its own pid and path, over the shared table. CurrentPid does not have to be
// listed in the table.
class FakeProcesses final : public Processes {
 public:
  FakeProcesses(FakeProcessTable& table, int pid, std::string executable_path)
      : table_(table), pid_(pid), executable_path_(std::move(executable_path)) {}

  std::vector<ProcessEntry> Snapshot() override { return table_.Snapshot(); }
  int CurrentPid() const override { return pid_; }
  std::string CurrentExecutablePath() const override { return executable_path_; }

 private:
  FakeProcessTable& table_;
  int pid_;
  std::string executable_path_;
};

}  // namespace platform::fake
