// The command line of quenta-service.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/limits.h"
#include "util/result.h"

namespace quenta::service {

struct Endpoint {
  std::string host;
  int port = 0;  // 0: any free port
};

struct Options {
  std::string data_dir;
  Endpoint web;
  Endpoint images;
  std::optional<std::string> public_web;     // without a trailing '/'
  std::optional<std::string> public_images;  // without a trailing '/'
  std::optional<std::string> signing_key;
  std::string seed_file;
  std::string www_dir;
  bool dev = false;
  Limits limits;
};

struct KeygenCommand {
  std::string key_file;
};

using Command = std::variant<Options, KeygenCommand>;

// args without the program name; defaults of --seed and --www are under program_folder.
Result<Command> ParseCommandLine(const std::vector<std::string>& args, const std::string& program_folder);

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder();

}  // namespace quenta::service
