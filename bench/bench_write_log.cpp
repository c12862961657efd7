// Records per second of CClientUtil::WriteLog from one and from four threads. After every run the
// records in log.txt are counted: none may be lost or torn.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "net/client_util.h"
#include "platform/fake/clock.h"
#include "platform/fake/http.h"

namespace {

constexpr char kUserId[] = "10001";
constexpr char kMessage[] = "HttpReq服务器返回失败！http://127.0.0.1:8080/chat/sync.php?uid=10001 get  statecode:500  code:108";

// A folder of this process's own, removed at the end.
struct ScratchFolder {
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quenta-bench-log-" + std::to_string(::getpid()));
};

struct Counted {
  long long intact = 0;
  long long torn = 0;
};

// Every record is the same bytes (the fake clock stands still), so anything else is torn.
Counted CountRecords(const std::string& log, const std::string& record) {
  Counted counted;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t next = log.find("\r\n", at + 2);
    if (next == std::string::npos) next = log.size();
    if (log.compare(at, next - at, record) == 0) {
      ++counted.intact;
    } else {
      ++counted.torn;
    }
    at = next;
  }
  return counted;
}

void BM_WriteLog(benchmark::State& state) {
  static const ScratchFolder folder;
  static platform::fake::FakeClock clock;
  static platform::fake::FakeHttp http;
  static quenta::CClientUtil util(clock, http);
  const std::filesystem::path log_path = folder.path / "log.txt";

  // The other threads wait at the start of the loop until this one is there.
  if (state.thread_index() == 0) {
    std::filesystem::remove(log_path);
    util.SetCurrentUserId(kUserId);
    util.SetLogFolder(folder.path.string() + "/");
  }
  for (auto _ : state) util.WriteLog(kMessage);
  state.SetItemsProcessed(state.iterations());

  // And every thread has finished its loop before this one goes on.
  if (state.thread_index() == 0) {
    std::ifstream file(log_path, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string record = "\r\n" + std::string(kUserId) + " 2013年05月06日 14:03:22  " + kMessage;
    const Counted counted = CountRecords(log, record);
    const long long written = static_cast<long long>(state.iterations()) * state.threads();
    const long long lost = written - counted.intact;
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["torn"] = static_cast<double>(counted.torn);
    if (lost != 0 || counted.torn != 0) state.SkipWithError("records were lost or torn");
  }
}

BENCHMARK(BM_WriteLog)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
