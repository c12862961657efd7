// Running processes and the current one.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
  int pid = 0;
  std::string executable_name;  // the file name of the program, without folder
};

class Processes {
 public:
  virtual ~Processes() = default;

  // Every running process of this desktop (a process of another display is left out), in
  // process-id order.
  virtual std::vector<ProcessEntry> Snapshot() = 0;
  virtual int CurrentPid() const = 0;
  // Full path of the running program file, case kept.
  virtual std::string CurrentExecutablePath() const = 0;
};

}  // namespace platform
