// Opening documents and addresses with their default handler, and starting programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Shell {
 public:
  virtual ~Shell() = default;

  // A local path or an address, opened the way the desktop opens it. False when nothing was started.
  virtual bool Open(std::string_view path_or_url) = 0;
  // Starts a program with an argument vector (never through a command interpreter).
  virtual bool StartProgram(std::string_view program, const std::vector<std::string>& args) = 0;
};

}  // namespace platform
