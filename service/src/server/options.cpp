/*
 * Turns the command-line arguments into either a keygen command or the service Options, checking
 * endpoints and numeric limits as it goes. A bad argument fails with a 400 Failure that carries
 * the usage text. Flags are read as pairs of flag and value, except --dev. The numeric limit flags
 * go through a table of setters, so one range check serves all of them. The seed file and www
 * folder default to places under the folder of the running program.
 */
#include "server/options.h"

#include <filesystem>

#include "util/text_codec.h"

namespace quenta::service {

namespace {

constexpr char kUsage[] =
    "usage: quenta-service --data DIR --web ADDR:PORT --images ADDR:PORT\n"
    "                      [--public-web URL] [--public-images URL] [--signing-key FILE] [--seed FILE]\n"
    "                      [--www DIR] [--dev]\n"
    "                      [--max-connections N] [--max-connections-per-address N]\n"
    "                      [--head-seconds S] [--body-seconds S] [--session-idle-seconds S] [--login-hashes N]\n"
    "       quenta-service keygen FILE\n";

// Ten years of seconds, or as many connections: far past any sensible value, and still no overflow.
constexpr long long kLargestSetting = 10LL * 365 * 24 * 60 * 60;

Failure Usage(const std::string& why) { return {400, why + "\n" + kUsage}; }

std::string WithoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// "ADDR:PORT", "[V6ADDR]:PORT".
std::optional<Endpoint> ParseEndpoint(const std::string& text) {
  // The last colon separates the port, so an IPv6 host with its own colons still splits:
  // "[::1]:8080" gives host "::1" and port 8080.
  const std::size_t colon = text.rfind(':');
  // A text that starts with the colon has no host.
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    // "[]" is refused, as is an opening bracket without a closing one; an unbracketed text such as
    // "::1:80" is taken as host "::1" and port 80.
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  }
  const auto port = ParseCount(std::string_view(text).substr(colon + 1));
  // Port 0 is accepted; Bind then takes any free port for it.
  if (!port || *port > 65535) return std::nullopt;
  return Endpoint{host, static_cast<int>(*port)};
}

// The numeric settings of the limits: each a count of at least 1.
struct NumericSetting {
  const char* flag;
  // A plain function pointer keeps the table constexpr; the captureless lambdas below convert to
  // it.
  void (*set)(Limits&, long long);
};

constexpr NumericSetting kNumericSettings[] = {
    {"--max-connections", [](Limits& limits, long long n) { limits.connections = static_cast<std::size_t>(n); }},
    {"--max-connections-per-address",
     [](Limits& limits, long long n) { limits.connections_per_address = static_cast<std::size_t>(n); }},
    {"--head-seconds", [](Limits& limits, long long n) { limits.head_time = std::chrono::seconds(n); }},
    {"--body-seconds", [](Limits& limits, long long n) { limits.body_time = std::chrono::seconds(n); }},
    {"--session-idle-seconds", [](Limits& limits, long long n) { limits.session_idle = std::chrono::seconds(n); }},
    {"--login-hashes", [](Limits& limits, long long n) { limits.login_hashes = static_cast<std::size_t>(n); }},
};

const NumericSetting* FindNumericSetting(const std::string& flag) {
  for (const NumericSetting& setting : kNumericSettings) {
    if (flag == setting.flag) return &setting;
  }
  return nullptr;
}

}  // namespace

Result<Command> ParseCommandLine(const std::vector<std::string>& args, const std::string& program_folder) {
  if (!args.empty() && args[0] == "keygen") {
    // keygen is recognised only as the first argument.
    if (args.size() != 2) return Usage("keygen takes one FILE");
    return Command(KeygenCommand{args[1]});
  }
  Options options;
  options.seed_file = program_folder + "/seed/demo_accounts.json";
  options.www_dir = program_folder + "/www";
  bool has_web = false;
  bool has_images = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--dev") {
      options.dev = true;
      continue;
    }
    // Every flag other than --dev needs a value, so a known flag in last place and an unknown flag
    // there both end up here.
    if (i + 1 == args.size()) return Usage("unknown option or missing value: " + flag);
    const std::string& value = args[++i];
    if (flag == "--data") {
      options.data_dir = value;
    } else if (flag == "--web" || flag == "--images") {
      const auto endpoint = ParseEndpoint(value);
      if (!endpoint) return Usage(flag + " wants ADDR:PORT, not " + value);
      (flag == "--web" ? options.web : options.images) = *endpoint;
      (flag == "--web" ? has_web : has_images) = true;
    } else if (flag == "--public-web") {
      options.public_web = WithoutTrailingSlashes(value);
    } else if (flag == "--public-images") {
      options.public_images = WithoutTrailingSlashes(value);
    } else if (flag == "--signing-key") {
      options.signing_key = value;
    } else if (flag == "--seed") {
      options.seed_file = value;
    } else if (flag == "--www") {
      options.www_dir = value;
    } else if (const NumericSetting* setting = FindNumericSetting(flag)) {
      const auto number = ParseCount(value);
      // Zero is refused along with anything unparsable, so no limit can be set to nothing.
      if (!number || *number < 1 || *number > kLargestSetting) return Usage(flag + " wants a number from 1, not " + value);
      setting->set(options.limits, *number);
    } else {
      return Usage("unknown option: " + flag);
    }
  }
  // A repeated flag overwrites the earlier value; only the three required settings are checked for
  // presence.
  if (options.data_dir.empty() || !has_web || !has_images) return Usage("--data, --web and --images are needed");
  return Command(std::move(options));
}

std::string ProgramFolder() {
  std::error_code error;
  // /proc/self/exe links to the running program on Linux; when it cannot be read, the current
  // folder is used instead.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : program.parent_path().string();
}

}  // namespace quenta::service
