// The round trip of CClientUtil::HttpReq on loopback, beside the plainest libcurl request of the
// same address (a fresh easy handle per request) to the same local server. Both are repeated and
// their medians compared: the goal is HttpReq within 1.3 times the plain request.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/client_util.h"
#include "loopback_http_server.h"
#include "platform/fake/clock.h"
#include "platform/gtk/backends.h"

namespace {

constexpr int kRepetitions = 15;
constexpr double kGoalRatio = 1.3;
constexpr char kBody[] = "{\"state\":\"ok\",\"count\":3}";

bench::LoopbackHttpServer& Server() {
  static bench::LoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(sizeof kBody - 1) +
                                          "\r\nConnection: close\r\n\r\n" + kBody);
  return server;
}

const std::string& Url() {
  static const std::string url = Server().address() + "/chat/state.php?uid=10001";
  return url;
}

void BM_HttpReq(benchmark::State& state) {
  platform::fake::FakeClock clock;
  const auto http = platform::gtk::MakeHttp();
  quenta::CClientUtil util(clock, *http);
  // A failure's record goes to a scratch folder, not to the working folder.
  util.SetLogFolder((std::filesystem::temp_directory_path() / "quenta-bench-http").string() + "/");
  for (auto _ : state) {
    if (util.HttpReq(Url(), "get") != kBody) {
      state.SkipWithError("HttpReq did not get the answer");
      break;
    }
  }
}

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

std::size_t Append(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

void BM_PlainLibcurl(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    std::string body;
    curl_easy_setopt(easy.get(), CURLOPT_URL, Url().c_str());
    curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, "Plovex_Quenta");
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(easy.get()) != CURLE_OK || body != kBody) {
      state.SkipWithError("libcurl did not get the answer");
      break;
    }
  }
}

BENCHMARK(BM_HttpReq)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLibcurl)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps each benchmark's median for the comparison.
class MedianKeeper : public benchmark::ConsoleReporter {
 public:
  MedianKeeper() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& medians() const { return medians_; }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (Server().address().empty()) {
    std::fprintf(stderr, "the loopback server did not start\n");
    return 1;
  }
  MedianKeeper reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& medians = reporter.medians();
  const auto ours = medians.find("BM_HttpReq");
  const auto plain = medians.find("BM_PlainLibcurl");
  if (ours != medians.end() && plain != medians.end() && plain->second > 0) {
    const double ratio = ours->second / plain->second;
    std::printf("HttpReq median %.1f us, plain libcurl median %.1f us, ratio %.3f (goal <= %.1f: %s)\n", ours->second,
                plain->second, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
  }
  curl_global_cleanup();
  return 0;
}
