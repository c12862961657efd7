// The screenshot upload of a 64 MiB file to a loopback sink, beside `curl -F` of the same file to
// the same sink, alternated round by round; medians of their throughputs and their ratio (goal:
// the client at least 0.9 of curl). Also the growth of this process's resident memory while the
// client uploads, sampled every millisecond (goal: under 1 MiB, as the file is streamed), and the
// first 300 bytes of one recorded upload.
// bench_upload [ROUNDS]: 41 by default; one round takes well under a second, and a busy machine needs many.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loopback_http_server.h"
#include "net/client_util.h"
#include "platform/fake/clock.h"
#include "platform/gtk/backends.h"

extern char** environ;

namespace {

constexpr std::size_t kFileSize = 64u << 20;
constexpr double kGoalRatio = 0.9;
constexpr long kGoalGrowthKib = 1024;
constexpr char kObject[] = "/member/ajax_fileupload.php?source=-50&SS_ID=bench";
constexpr char kRemoteName[] = "1368000000123.jpg";

using Clock = std::chrono::steady_clock;

long ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The most resident memory seen while work ran, less what was resident before it.
template <typename Work>
long GrowthKibDuring(Work work) {
  const long before = ResidentKib();
  std::atomic<bool> done{false};
  std::atomic<long> most{before};
  std::thread sampler([&] {
    while (!done) {
      most = std::max(most.load(), ResidentKib());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  work();
  done = true;
  sampler.join();
  return std::max(most.load(), ResidentKib()) - before;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool RunCurl(const std::string& path, const std::string& url) {
  const std::string file_field = "fileToUpload=@" + path + ";type=image/pjpeg";
  const std::string name_field = std::string("fname=") + kRemoteName;
  std::vector<std::string> args = {"curl", "-sS", "-o", "/dev/null", "-F", name_field, "-F", file_field, url};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n\n";
    else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench_upload_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "ucut_20130506140322.jpg").string();
  {
    std::vector<char> bytes(kFileSize);
    std::mt19937 random(7);
    for (char& b : bytes) b = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  bench::LoopbackHttpServer sink("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  const std::string url = sink.address() + kObject;

  platform::fake::FakeClock clock;
  const auto http = platform::gtk::MakeHttp();
  quenta::CClientUtil util(clock, *http);
  util.SetLogFolder((folder / "log").string() + "/");

  // Once each before measuring: libraries loaded, the file in the page cache.
  util.UploadFun({url, path, kRemoteName});
  const std::string recorded = sink.last_request_start();
  RunCurl(path, url);

  std::vector<double> client_mib_s, curl_mib_s;
  long most_growth = 0;
  const double mib = static_cast<double>(kFileSize) / (1 << 20);
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    most_growth = std::max(most_growth, GrowthKibDuring([&] { util.UploadFun({url, path, kRemoteName}); }));
    client_mib_s.push_back(mib / Seconds(Clock::now() - start));
    if (sink.last_body_size() < kFileSize) {
      std::fprintf(stderr, "the client's upload did not arrive whole\n");
      return 1;
    }
    const auto curl_start = Clock::now();
    if (!RunCurl(path, url)) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    curl_mib_s.push_back(mib / Seconds(Clock::now() - curl_start));
  }
  std::filesystem::remove_all(folder);

  const double client = Median(client_mib_s), curl = Median(curl_mib_s);
  std::printf("64 MiB to a loopback sink, %d rounds alternated, medians\n", rounds);
  std::printf("  client UploadFun  %8.1f MiB/s\n  curl -F           %8.1f MiB/s\n", client, curl);
  std::printf("  ratio client/curl %8.2f   goal >= %.1f: %s\n", client / curl, kGoalRatio,
              client / curl >= kGoalRatio ? "met" : "NOT met");
  std::printf("  resident memory growth during the client's uploads, most: %ld KiB   goal < %ld KiB: %s\n", most_growth,
              kGoalGrowthKib, most_growth < kGoalGrowthKib ? "met" : "NOT met");
  std::printf("\nthe first 300 bytes of the client's request:\n%s\n", Printable(recorded.substr(0, 300)).c_str());
  return 0;
}
