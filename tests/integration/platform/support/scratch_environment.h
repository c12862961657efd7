// A fresh temporary folder per test, with the folders the real backend uses pointed into it:
// XDG_CONFIG_HOME=<root>/config (not made yet), XDG_RUNTIME_DIR=<root>/runtime (0700) and
// QUENTA_TRACE=<root>/trace. The variables are put back and the folder removed afterwards.
#pragma once

#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace quenta::test {

class ScratchEnvironment {
 public:
  ScratchEnvironment();

  const std::string& root() const { return folder_.path(); }
  std::string config() const { return root() + "/config"; }
  std::string runtime() const { return root() + "/runtime"; }
  std::string bus_folder() const { return runtime() + "/quenta-bus"; }
  std::string bus_socket(int pid) const { return bus_folder() + '/' + std::to_string(pid) + ".sock"; }

  // The trace file's lines, split into their fields, each as it was before the trace escaped it.
  std::vector<std::vector<std::string>> TraceLines() const;
  bool HasTraceLine(const std::vector<std::string>& fields) const;

 private:
  test_support::TempFolder folder_;
  test_support::ScopedEnv config_env_{"XDG_CONFIG_HOME", config()};
  test_support::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime()};
  test_support::ScopedEnv trace_env_{"QUENTA_TRACE", root() + "/trace"};
};

}  // namespace quenta::test
