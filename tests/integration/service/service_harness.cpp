/*
 * Starts the service program as a child process for one test, in a temporary folder of its own.
 * The www folder is first filled with placeholder pages, and a seed file is written beside a link
 * to the real pictures when a custom one is given. The constructor then reads the child's output
 * lines until "ready" to learn both listening addresses. Later calls use those addresses for HTTP
 * clients, logins and sync polls. Sync answers are split into ordered pairs with percent-decoded
 * values.
 */
#include "service/service_harness.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "support/files.h"

namespace service_test {

const std::vector<std::pair<std::string, std::string>> kPlaceholderPages = {
    {"login.html", "<p>login page</p>"},       {"quentawin.html", "<p>chat page</p>"},
    {"readmsg.html", "<p>notice page</p>"},    {"about.html", "<p>about page</p>"},
    {"profile.html", "<p>profile page</p>"},   {"user.html", "<p>public page</p>"},
    {"assets/app.js", "console.log(1);"},      {"assets/style.css", "body { margin: 0; }"},
    {"assets/logo.png", "\x89PNG\r\n\x1a\nlogo"}, {"assets/icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
    {"assets/pages/help.html", "<p>help</p>"},
};

const std::string& ServiceProgram() {
  // QUENTA_SERVICE_PROGRAM is a macro that must be defined when this file is compiled.
  static const std::string program = QUENTA_SERVICE_PROGRAM;
  return program;
}

const std::string& SeedFile() {
  static const std::string seed = QUENTA_SERVICE_SEED;
  return seed;
}

const std::vector<DemoAccount>& DemoAccounts() {
  // The seed is parsed once, on the first call. With exceptions off, a parse failure gives an
  // empty list, and a missing field becomes an empty string.
  static const std::vector<DemoAccount> accounts = [] {
    std::vector<DemoAccount> read;
    const nlohmann::json seed = nlohmann::json::parse(quenta::testing::Slurp(SeedFile()), nullptr, false);
    if (seed.is_discarded()) return read;
    for (const auto& entry : seed.value("accounts", nlohmann::json::array())) {
      read.push_back({entry.value("account", ""), entry.value("password", ""), entry.value("nickname", ""),
                      entry.value("logo", "")});
    }
    return read;
  }();
  return accounts;
}

RunningService::RunningService(StartOptions options)
    : data_dir_(options.data_dir.value_or(folder_.path() + "/data")), www_dir_(folder_.path() + "/www") {
  for (const auto& [name, content] : kPlaceholderPages) {
    const std::filesystem::path file = www_dir_ + "/" + name;
    std::filesystem::create_directories(file.parent_path());
    quenta::testing::Spit(file.string(), content);
  }
  std::string seed = SeedFile();
  if (options.seed) {
    const std::filesystem::path folder = folder_.path() + "/seed";
    std::filesystem::create_directories(folder);
    // A custom seed file gets a "pic" link to the real seed's picture folder beside it, so its
    // accounts can name the same pictures.
    std::filesystem::create_directory_symlink(std::filesystem::path(SeedFile()).parent_path() / "pic", folder / "pic");
    seed = (folder / "accounts.json").string();
    quenta::testing::Spit(seed, *options.seed);
  }
  // Port 0 lets the system choose free ports. The chosen addresses are learned from the lines the
  // service prints.
  std::vector<std::string> argv = {ServiceProgram(), "--data", data_dir_, "--web", "127.0.0.1:0",
                                   "--images", "127.0.0.1:0", "--www", www_dir_, "--seed", seed};
  if (options.dev) argv.push_back("--dev");
  argv.insert(argv.end(), options.more.begin(), options.more.end());
  if (options.signing_key) {
    argv.push_back("--signing-key");
    argv.push_back(*options.signing_key);
  }
  child_.emplace(argv);
  // The loop stops at "ready" or at the end of the output. ready_ stays false when the output ends
  // first or an address line never came. 12 and 14 are the lengths of "web server: " and "image
  // server: ".
  while (const auto line = child_->ReadLine()) {
    start_output_.push_back(*line);
    if (line->starts_with("web server: ")) web_address_ = line->substr(12);
    if (line->starts_with("image server: ")) images_address_ = line->substr(14);
    if (*line == "ready") {
      ready_ = !web_address_.empty() && !images_address_.empty();
      break;
    }
  }
}

httplib::Client RunningService::Web() const {
  httplib::Client client(web_address_);
  // The 20 s read timeout lets a test wait on slow answers. The image client keeps httplib's
  // defaults.
  client.set_read_timeout(20);
  return client;
}

httplib::Client RunningService::Images() const { return httplib::Client(images_address_); }

Session RunningService::LogIn(const std::string& account) const {
  for (const DemoAccount& demo : DemoAccounts()) {
    if (demo.account == account) return LogIn(account, demo.password);
  }
  // An account not found in the seed gives an empty session without sending any request.
  return {};
}

Session RunningService::LogIn(const std::string& account, const std::string& password) const {
  const auto answer = Web().Post("/chat/api/login", httplib::Params{{"account", account}, {"password", password}});
  if (!answer || answer->status != 200) return {};
  const nlohmann::json login = nlohmann::json::parse(answer->body, nullptr, false);
  if (login.is_discarded()) return {};
  return {login.value("sessionId", ""), login.value("memberNumber", "")};
}

int RunningService::Stop() {
  // Gives -1 when no child was started, and otherwise blocks until the child exits.
  if (!child_ || !child_->started()) return -1;
  ::kill(child_->pid(), SIGTERM);
  return child_->Wait();
}

Pairs SyncPairs(const std::string& answer) {
  Pairs pairs;
  std::size_t start = 0;
  // Splitting stops after the last segment. A trailing '&' adds one empty pair: "a=1&" gives
  // ("a","1") and then ("",""). An empty answer gives no pairs.
  while (start <= answer.size() && !answer.empty()) {
    const std::size_t end = std::min(answer.find('&', start), answer.size());
    const std::string pair = answer.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    pairs.emplace_back(pair.substr(0, equals),
                       equals == std::string::npos ? "" : PercentDecoded(pair.substr(equals + 1)));
    start = end + 1;
  }
  return pairs;
}

std::vector<std::string> Keys(const Pairs& pairs) {
  std::vector<std::string> keys;
  for (const auto& pair : pairs) keys.push_back(pair.first);
  return keys;
}

std::optional<std::string> ValueOf(const Pairs& pairs, const std::string& key) {
  for (const auto& pair : pairs) {
    // With a repeated key, the first value wins.
    if (pair.first == key) return pair.second;
  }
  return std::nullopt;
}

Pairs Sync(const RunningService& service, const std::string& session_id, const std::string& extra_query) {
  // extra_query is appended as it stands, so it must begin with '&'. A failed or non-200 answer
  // yields no pairs, just as an empty answer does.
  const auto answer = service.Web().Get("/chat/api/sync?SS_ID=" + session_id + extra_query);
  if (!answer || answer->status != 200) return {};
  return SyncPairs(answer->body);
}

std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two more characters is decoded, and those two are read as hex. A '+'
    // stays as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace service_test
