// A real quenta-service for one test: started from its build as a child process on free loopback
// ports, with a data folder and placeholder pages of its own, stopped with the test.
#pragma once

#include <httplib.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace service_test {

struct DemoAccount {
  std::string account;
  std::string password;
  std::string nickname;
  std::string logo;
};

// The accounts of the seed file the services start with.
const std::vector<DemoAccount>& DemoAccounts();
const std::string& SeedFile();
const std::string& ServiceProgram();

// The placeholder pages every service serves: file name (under --www) and its content.
extern const std::vector<std::pair<std::string, std::string>> kPlaceholderPages;

struct StartOptions {
  bool dev = false;
  std::optional<std::string> signing_key;  // --signing-key
  std::optional<std::string> data_dir;     // instead of a fresh one
  // The text of a seed file of other accounts (with the real pictures beside it).
  std::optional<std::string> seed;
  // More options of the command line (the limits' settings).
  std::vector<std::string> more;

  StartOptions& Dev() {
    dev = true;
    return *this;
  }
  StartOptions& SigningKey(std::string file) {
    signing_key = std::move(file);
    return *this;
  }
  StartOptions& DataDir(std::string folder) {
    data_dir = std::move(folder);
    return *this;
  }
  StartOptions& Seed(std::string text) {
    seed = std::move(text);
    return *this;
  }
  StartOptions& Setting(const std::string& flag, int value) {
    more.push_back(flag);
    more.push_back(std::to_string(value));
    return *this;
  }
};

struct Session {
  std::string id;
  std::string member;  // the member number
};

class RunningService {
 public:
  explicit RunningService(StartOptions options = {});
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  // False when it did not come up; start_output() tells why.
  bool ready() const { return ready_; }
  const std::vector<std::string>& start_output() const { return start_output_; }
  const std::string& web_address() const { return web_address_; }
  const std::string& images_address() const { return images_address_; }
  const std::string& data_dir() const { return data_dir_; }
  const std::string& www_dir() const { return www_dir_; }

  httplib::Client Web() const;
  httplib::Client Images() const;

  // Logs the demo account in; empty members when that failed.
  Session LogIn(const std::string& account) const;
  Session LogIn(const std::string& account, const std::string& password) const;

  // SIGTERM, then the exit status.
  int Stop();

 private:
  test_support::TempFolder folder_;
  std::string data_dir_;
  std::string www_dir_;
  std::optional<test_support::ChildProcess> child_;
  std::vector<std::string> start_output_;
  std::string web_address_;
  std::string images_address_;
  bool ready_ = false;
};

// A sync answer as its pairs, in order, values percent-decoded.
using Pairs = std::vector<std::pair<std::string, std::string>>;
Pairs SyncPairs(const std::string& answer);
std::vector<std::string> Keys(const Pairs& pairs);
// The value of a key; nothing when it is not there.
std::optional<std::string> ValueOf(const Pairs& pairs, const std::string& key);

// One poll of the sync address.
Pairs Sync(const RunningService& service, const std::string& session_id, const std::string& extra_query = "");

std::string PercentDecoded(const std::string& text);

}  // namespace service_test
