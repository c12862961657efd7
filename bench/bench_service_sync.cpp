// Load on the sync poll of a real quenta-service: N browsers, each on its own keep-alive
// connection, each asking GET /chat/api/sync every 300 ms (the next poll is due 300 ms after the
// last was due, or right after its answer when that came later), for a while. Meanwhile one
// member keeps sending another member messages, so some answers carry one. Reports requests per
// second and the latency of the answers (from the request written to the answer read in full).
// The browsers come from 20 loopback addresses, as from several offices.
// Each load runs twice: quiet, and while an attack runs (service_attack.h: 2000 connections
// dripping their heads, 50 clients looping wrong logins), side by side with their ratio.
// The goals: 1000 browsers with p99 under 50 ms; under attack under 100 ms, the service's memory
// under 512 MiB, and every attacking connection ended by the service within its time for a head.
// Before the load, it compares the time of a wrong password with that of an unknown account.
//
//   bench_service_sync [--clients 100,1000] [--seconds 10] [--service PROGRAM]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <map>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "service_attack.h"
#include "support/raw_http_client.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollInterval{300};
constexpr milliseconds kWarmUp{1500};
constexpr milliseconds kSendInterval{100};
constexpr double kGoalP99Ms = 50;
constexpr double kGoalAttackedP99Ms = 100;
constexpr long kGoalRssKib = 512 * 1024;
constexpr int kBrowserAddresses = 20;
// The longest the service lets a connection live without a whole request head (its defaults):
// the wait for a first byte, then the head time; and the attack's own tick on top.
constexpr double kLongestHeadlessSeconds = 5 + 10 + 1;
// Time for the attack's connections to be open before the load starts.
constexpr milliseconds kAttackRampUp{3000};

struct Settings {
  std::vector<int> clients = {100, 1000};
  int seconds = 10;
  std::string program = QUENTA_SERVICE_PROGRAM;
};

struct Target {
  int port = 0;
  std::vector<std::string> sessions;  // one per demo account
  std::vector<std::string> members;
  std::vector<std::string> accounts;
};

// One browser: a connection and where it stands in its request and answer.
struct Browser {
  platform::UniqueFd fd;
  std::string request;
  std::size_t written = 0;
  std::string answer;
  Clock::time_point due;
  Clock::time_point sent;
  bool busy = false;  // a request is out
};

struct Tally {
  std::vector<double> latencies_ms;
  long errors = 0;
  long reconnects = 0;
};

platform::UniqueFd Connect(int port, std::size_t browser) {
  platform::UniqueFd fd = bench::ConnectFrom("127.0.1." + std::to_string(1 + browser % kBrowserAddresses), port);
  const int yes = 1;
  if (fd) ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

// The length of a whole answer at the start of `bytes`, or 0 while it is incomplete.
std::size_t AnswerLength(const std::string& bytes, bool& ok, bool& closing) {
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return 0;
  std::string head = bytes.substr(0, head_end);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t length_at = head.find("\r\ncontent-length:");
  const std::size_t body = length_at == std::string::npos ? 0 : std::stoul(head.substr(length_at + 17));
  if (bytes.size() < head_end + 4 + body) return 0;
  ok = head.starts_with("http/1.1 200");
  closing = head.find("\r\nconnection: close") != std::string::npos;
  return head_end + 4 + body;
}

class LoadRun {
 public:
  LoadRun(const Target& target, int clients) : target_(target), browsers_(static_cast<std::size_t>(clients)) {}

  Tally Run(std::chrono::seconds length) {
    epoll_ = platform::UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < browsers_.size(); ++i) {
      Browser& browser = browsers_[i];
      const std::string& session = target_.sessions[i % target_.sessions.size()];
      browser.request = "GET /chat/api/sync?SS_ID=" + session +
                        "&lastid=0&shown=1&active=1&reconnect=0&idle=0&uidnow=0 HTTP/1.1\r\n"
                        "Host: 127.0.0.1:" + std::to_string(target_.port) + "\r\n"
                        "User-Agent: Mozilla/5.0 (X11; Linux x86_64) QuentaLoad/1.0\r\n"
                        "Accept: */*\r\nAccept-Language: zh-CN,zh;q=0.9\r\nConnection: keep-alive\r\n\r\n";
      // Spread the first polls over one interval, as browsers opened at different times would.
      browser.due = start + kPollInterval * static_cast<long>(i) / static_cast<long>(browsers_.size());
      Open(i);
      timers_.push({browser.due, i});
    }
    measure_from_ = start + kWarmUp;
    measure_to_ = measure_from_ + length;
    Loop(measure_to_);
    return std::move(tally_);
  }

 private:
  using Timer = std::pair<Clock::time_point, std::size_t>;

  void Open(std::size_t i) {
    Browser& browser = browsers_[i];
    browser.fd = Connect(target_.port, i);
    browser.answer.clear();
    browser.written = 0;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLET;
    event.data.u64 = i;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, browser.fd.get(), &event);
  }

  void Reopen(std::size_t i) {
    ++tally_.reconnects;
    browsers_[i].fd.Reset();
    Open(i);
  }

  void Write(std::size_t i) {
    Browser& browser = browsers_[i];
    while (browser.busy && browser.written < browser.request.size()) {
      const ssize_t n = ::send(browser.fd.get(), browser.request.data() + browser.written,
                               browser.request.size() - browser.written, MSG_NOSIGNAL);
      if (n <= 0) return;  // EAGAIN: EPOLLOUT comes back (or the read side sees the error)
      browser.written += static_cast<std::size_t>(n);
    }
  }

  void Read(std::size_t i, Clock::time_point now) {
    Browser& browser = browsers_[i];
    char buffer[16 * 1024];
    while (true) {
      const ssize_t n = ::recv(browser.fd.get(), buffer, sizeof buffer, 0);
      if (n > 0) {
        browser.answer.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        // The server closed the connection: a request in flight failed; open a new one.
        if (browser.busy) Finish(i, now, false);
        Reopen(i);
      }
      break;
    }
    bool ok = false;
    bool closing = false;
    if (!browser.busy) return;
    const std::size_t length = AnswerLength(browser.answer, ok, closing);
    if (length == 0) return;
    browser.answer.erase(0, length);
    Finish(i, now, ok);
    if (closing) Reopen(i);
  }

  void Finish(std::size_t i, Clock::time_point now, bool ok) {
    Browser& browser = browsers_[i];
    browser.busy = false;
    if (browser.sent >= measure_from_ && browser.sent < measure_to_) {
      if (ok) {
        tally_.latencies_ms.push_back(std::chrono::duration<double, std::milli>(now - browser.sent).count());
      } else {
        ++tally_.errors;
      }
    }
    browser.due += kPollInterval;
    timers_.push({std::max(browser.due, now), i});
  }

  void Loop(Clock::time_point end) {
    std::vector<epoll_event> events(1024);
    while (true) {
      Clock::time_point now = Clock::now();
      while (!timers_.empty() && timers_.top().first <= now) {
        const std::size_t i = timers_.top().second;
        timers_.pop();
        Browser& browser = browsers_[i];
        browser.busy = true;
        browser.written = 0;
        browser.sent = now;
        Write(i);
      }
      if (now >= end) return;
      const Clock::time_point wake = timers_.empty() ? end : std::min(end, timers_.top().first);
      const int timeout = static_cast<int>(
          std::chrono::ceil<milliseconds>(wake - now).count());
      const int ready = ::epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()), timeout);
      now = Clock::now();
      for (int k = 0; k < ready; ++k) {
        const std::size_t i = events[static_cast<std::size_t>(k)].data.u64;
        if (events[static_cast<std::size_t>(k)].events & EPOLLOUT) Write(i);
        if (events[static_cast<std::size_t>(k)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Read(i, now);
      }
    }
  }

  const Target& target_;
  std::vector<Browser> browsers_;
  platform::UniqueFd epoll_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
  Clock::time_point measure_from_;
  Clock::time_point measure_to_;
  Tally tally_;
};

double Percentile(std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--clients") {
      settings.clients.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) settings.clients.push_back(std::stoi(item));
    } else if (flag == "--seconds") {
      settings.seconds = std::stoi(value);
    } else if (flag == "--service") {
      settings.program = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

// Logs every demo account in; false when one failed.
bool LogIn(Target& target) {
  const nlohmann::json seed = nlohmann::json::parse(quenta::testing::Slurp(QUENTA_SERVICE_SEED), nullptr, false);
  if (seed.is_discarded()) return false;
  httplib::Client client("127.0.0.1", target.port);
  for (const auto& account : seed["accounts"]) {
    const auto answer = client.Post("/chat/api/login", httplib::Params{{"account", account["account"]},
                                                                       {"password", account["password"]}});
    if (!answer || answer->status != 200) return false;
    const nlohmann::json login = nlohmann::json::parse(answer->body);
    target.sessions.push_back(login["sessionId"]);
    target.accounts.push_back(account["account"]);
    target.members.push_back(login["memberNumber"]);
  }
  return target.sessions.size() >= 2;
}

// The milliseconds of one wrong login.
double WrongLoginMs(int port, const std::string& from, const std::string& account) {
  const std::string body = "account=" + account + "&password=wrong";
  test_support::RawHttpClient client(port, from);
  const Clock::time_point start = Clock::now();
  client.Send("POST /chat/api/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
  client.ReadStatus();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A wrong password of each real account beside as many unknown accounts, taking turns, each from
// an address of its own (so that no back-off comes into it): the answer's time must not tell them
// apart. Four rounds stay within an account's free failures.
void CompareLoginTimes(const Target& target) {
  constexpr int kRounds = 4;
  WrongLoginMs(target.port, "127.0.6.250", "warm-up");  // the first unknown account makes the stand-in
  std::vector<double> wrong;
  std::vector<double> unknown;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < target.accounts.size(); ++i) {
      const std::string n = std::to_string(wrong.size() + 1);
      wrong.push_back(WrongLoginMs(target.port, "127.0.5." + n, target.accounts[i]));
      unknown.push_back(WrongLoginMs(target.port, "127.0.6." + n, "nobody" + n));
    }
  }
  std::sort(wrong.begin(), wrong.end());
  std::sort(unknown.begin(), unknown.end());
  const double wrong_median = Percentile(wrong, 0.5);
  const double unknown_median = Percentile(unknown, 0.5);
  std::printf("login answer, median of %zu: wrong password %.1f ms, unknown account %.1f ms (ratio %.2f)\n\n",
              wrong.size(), wrong_median, unknown_median, unknown_median / wrong_median);
}

// One load run, with messages flowing between the first two members meanwhile.
Tally RunLoad(const Target& target, int clients, int seconds) {
  std::atomic<bool> sending = true;
  std::thread sender([&target, &sending] {
    httplib::Client client("127.0.0.1", target.port);
    client.set_keep_alive(true);
    for (int n = 0; sending; ++n) {
      client.Post("/chat/api/send?SS_ID=" + target.sessions[0],
                  httplib::Params{{"to", target.members[1]}, {"text", "load " + std::to_string(n)}});
      std::this_thread::sleep_for(kSendInterval);
    }
  });
  Tally tally = LoadRun(target, clients).Run(std::chrono::seconds(seconds));
  sending = false;
  sender.join();
  std::sort(tally.latencies_ms.begin(), tally.latencies_ms.end());
  return tally;
}

void PrintRow(const char* kind, int clients, int seconds, Tally& tally) {
  std::printf("%9s %8d %10.0f %12.0f %9.2f %9.2f %9.2f %8ld %11ld\n", kind, clients,
              clients * 1000.0 / kPollInterval.count(), static_cast<double>(tally.latencies_ms.size()) / seconds,
              Percentile(tally.latencies_ms, 0.50), Percentile(tally.latencies_ms, 0.99),
              tally.latencies_ms.empty() ? 0 : tally.latencies_ms.back(), tally.errors, tally.reconnects);
}

std::string Counts(const std::map<int, long>& counts) {
  std::string text;
  for (const auto& [status, count] : counts) {
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " × " + (status ? std::to_string(status) : "none");
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) {
    std::fprintf(stderr, "usage: %s [--clients 100,1000] [--seconds 10] [--service PROGRAM]\n", argv[0]);
    return 2;
  }
  test_support::TempFolder folder;
  test_support::ChildProcess service({settings.program, "--data", folder.path() + "/data", "--web", "127.0.0.1:0",
                                      "--images", "127.0.0.1:0", "--www", folder.path() + "/www", "--seed",
                                      QUENTA_SERVICE_SEED});
  Target target;
  while (const auto line = service.ReadLine()) {
    if (line->starts_with("web server: ")) target.port = std::stoi(line->substr(line->rfind(':') + 1));
    if (*line == "ready") break;
  }
  if (target.port == 0 || !LogIn(target)) {
    std::fprintf(stderr, "the service did not start or the demo accounts cannot log in\n");
    return 1;
  }
  CompareLoginTimes(target);

  std::printf("%9s %8s %10s %12s %9s %9s %9s %8s %11s\n", "load", "clients", "target/s", "requests/s", "p50 ms",
              "p99 ms", "max ms", "errors", "reconnects");
  std::optional<bool> met;  // judged only when a run had 1000 browsers or more
  for (const int clients : settings.clients) {
    Tally quiet = RunLoad(target, clients, settings.seconds);
    PrintRow("quiet", clients, settings.seconds, quiet);
    std::fflush(stdout);

    bench::Attack attack(target.port, service.pid(), {});
    std::this_thread::sleep_for(kAttackRampUp);
    Tally attacked = RunLoad(target, clients, settings.seconds);
    const bench::AttackTally seen = attack.Stop();
    PrintRow("attacked", clients, settings.seconds, attacked);
    const double quiet_p99 = Percentile(quiet.latencies_ms, 0.99);
    const double attacked_p99 = Percentile(attacked.latencies_ms, 0.99);
    std::printf("  p99 attacked / quiet: %.2f\n", attacked_p99 / quiet_p99);
    std::printf("  slow connections: %ld opened, %ld ended by the service (answers: %s), the longest lived %.1f s\n",
                seen.slow_opened, seen.slow_ended, Counts(seen.slow_answers).c_str(), seen.longest_slow_seconds);
    std::printf("  wrong logins: %s\n", Counts(seen.login_answers).c_str());
    std::printf("  service memory under attack: peak %ld MiB\n", seen.peak_rss_kib / 1024);
    std::fflush(stdout);
    if (clients >= 1000) {
      met = met.value_or(true) && quiet_p99 < kGoalP99Ms && quiet.errors == 0 && attacked_p99 < kGoalAttackedP99Ms &&
            attacked.errors == 0 && seen.peak_rss_kib < kGoalRssKib && seen.slow_ended > 0 &&
            seen.longest_slow_seconds <= kLongestHeadlessSeconds;
    }
  }
  ::kill(service.pid(), SIGTERM);
  service.Wait();
  std::printf("goal (1000 clients: p99 < %.0f ms quiet, < %.0f ms attacked, no errors, service under %ld MiB, "
              "every dripping connection ended within its time for a head): %s\n",
              kGoalP99Ms, kGoalAttackedP99Ms, kGoalRssKib / 1024, !met ? "not measured" : *met ? "met" : "NOT met");
  return 0;
}
