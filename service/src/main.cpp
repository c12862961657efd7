// quenta-service: the reference chat service (see service/README.md).
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "server/options.h"
#include "server/service.h"

// Parses the arguments after the program name, given the program's folder. A parse failure is
// printed to stderr with exit code 2, a keygen command runs alone, and any other command starts
// the service with its options.
int main(int argc, char** argv) {
  using namespace quenta::service;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto command = ParseCommandLine(args, ProgramFolder());
  if (!command) {
    std::fprintf(stderr, "quenta-service: %s", command.failure().message.c_str());
    return 2;
  }
  if (const auto* keygen = std::get_if<KeygenCommand>(&*command)) return RunKeygen(*keygen);
  return RunService(std::get<Options>(*command));
}
