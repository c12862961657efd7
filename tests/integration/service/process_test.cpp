// The program itself: its command line, start-up output, data folder, restarts and stopping.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "service/service_harness.h"
#include "support/child_process.h"
#include "support/files.h"
#include "platform/unique_fd.h"
#include "support/temp_folder.h"

namespace {

using service_test::DemoAccounts;
using service_test::RunningService;
using service_test::ServiceProgram;
using service_test::Sync;
using service_test::ValueOf;

// Start-up output is one line each for the web and image servers, one login line per demo account,
// then "ready", so 3 + accounts lines in all. The data folder must then hold the database, the
// uploads folder and the setup folder.
TEST(ProcessTest, StartsWithItsAddressesAndTheDemoLogins) {
  RunningService service;
  ASSERT_TRUE(service.ready()) << ::testing::PrintToString(service.start_output());
  const auto& output = service.start_output();
  ASSERT_EQ(output.size(), 3 + DemoAccounts().size()) << ::testing::PrintToString(output);
  EXPECT_TRUE(output[0].starts_with("web server: http://127.0.0.1:")) << output[0];
  EXPECT_TRUE(output[1].starts_with("image server: http://127.0.0.1:")) << output[1];
  EXPECT_NE(service.web_address(), service.images_address());
  for (std::size_t i = 0; i < DemoAccounts().size(); ++i) {
    EXPECT_EQ(output[2 + i], "log in as " + DemoAccounts()[i].account + " / " + DemoAccounts()[i].password);
  }
  EXPECT_EQ(output.back(), "ready");
  for (const char* made : {"/quenta.db", "/uploads", "/setup"}) {
    EXPECT_TRUE(std::filesystem::exists(service.data_dir() + made)) << made;
  }
  EXPECT_EQ(service.Stop(), 0) << "SIGTERM stops it cleanly";
}

TEST(ProcessTest, KeepsItsDataAcrossRestarts) {
  test_support::TempFolder data;
  std::string text_sent;
  {
    // The inner block ends the first service before the second opens the same data folder.
    RunningService first(service_test::StartOptions().DataDir(data.path()));
    ASSERT_TRUE(first.ready());
    const auto alice = first.LogIn(DemoAccounts().at(0).account);
    const auto bob = first.LogIn(DemoAccounts().at(1).account);
    const auto sent = first.Web().Post("/chat/api/send?SS_ID=" + alice.id,
                                       httplib::Params{{"to", bob.member}, {"text", "kept"}});
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200);
    ASSERT_EQ(first.Stop(), 0);
  }
  RunningService second(service_test::StartOptions().DataDir(data.path()));
  ASSERT_TRUE(second.ready()) << ::testing::PrintToString(second.start_output());
  // Same accounts (not seeded twice), same unread message.
  const auto bob = second.LogIn(DemoAccounts().at(1).account);
  ASSERT_FALSE(bob.id.empty());
  // Bob never read the message before the restart, so his first sync after it still carries
  // "kept".
  EXPECT_EQ(ValueOf(Sync(second, bob.id), "msg"), "kept");
  const auto contacts = second.Web().Get("/chat/api/contacts?SS_ID=" + bob.id);
  ASSERT_TRUE(contacts);
  // The contact list leaves out Bob himself, so it has one entry fewer than the demo accounts; a
  // second seeding would add more.
  EXPECT_EQ(nlohmann::json::parse(contacts->body).size(), DemoAccounts().size() - 1);
}

// A plain connection to the web listener of the service.
platform::UniqueFd ConnectTo(const RunningService& service) {
  const int port = std::stoi(service.web_address().substr(service.web_address().rfind(':') + 1));
  platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // If socket or connect fails, an empty UniqueFd comes back, which callers test with ASSERT_TRUE.
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  return fd;
}

TEST(ProcessTest, AnswersRequestsSentTogetherOnOneConnection) {
  RunningService service;
  ASSERT_TRUE(service.ready());
  const platform::UniqueFd connection = ConnectTo(service);
  ASSERT_TRUE(connection);
  // Three requests in one write: the later ones wait in what was read with the first.
  const std::string one = "GET /chat/api/sync?SS_ID=x&uidnow=7 HTTP/1.1\r\nHost: t\r\n\r\n";
  // Only the last request asks to close, so the service ends the connection after the third
  // answer, and the read loop below stops at end of file.
  const std::string last = "GET /chat/api/sync?uidnow=8 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
  const std::string requests = one + one + last;
  ASSERT_EQ(::write(connection.get(), requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
  std::string answers;
  char buffer[4096];
  // Reads until end of file or an error and keeps every byte received.
  for (ssize_t got; (got = ::read(connection.get(), buffer, sizeof buffer)) > 0;) answers.append(buffer, got);
  std::size_t count = 0;
  // Counts the status lines; three 200 answers show that none of the queued requests was lost.
  for (std::size_t at = answers.find("HTTP/1.1 200"); at != std::string::npos;
       at = answers.find("HTTP/1.1 200", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << answers;
  // The uidnow=8 of the last request must show in the answers, so the third request was read from
  // the leftover bytes and not taken as a copy of the first.
  EXPECT_NE(answers.find("ie_uidnow=8"), std::string::npos) << answers;
}

// After one answer the connection sits idle and kept alive; stopping must still give exit status
// 0, and the client then reads end of file rather than an error.
TEST(ProcessTest, StopsWithAKeptAliveConnectionOpen) {
  RunningService service;
  ASSERT_TRUE(service.ready());
  const platform::UniqueFd connection = ConnectTo(service);
  ASSERT_TRUE(connection);
  const std::string request = "GET /chat/api/avatars HTTP/1.1\r\nHost: t\r\n\r\n";
  ASSERT_EQ(::write(connection.get(), request.data(), request.size()), static_cast<ssize_t>(request.size()));
  char buffer[4096];
  ASSERT_GT(::read(connection.get(), buffer, sizeof buffer), 0);
  // The connection now waits for its next request.
  EXPECT_EQ(service.Stop(), 0);
  ssize_t got;
  // Drains whatever the service still sent before it closed.
  while ((got = ::read(connection.get(), buffer, sizeof buffer)) > 0) {
  }
  EXPECT_EQ(got, 0) << "closed by the service";
}

// The first cases are usage errors that must exit 2: no arguments, missing addresses, an address
// without a port or with port 99999, an unknown flag, --seed with no value, and keygen with no
// path.
TEST(ProcessTest, RefusesABadCommandLine) {
  test_support::TempFolder folder;
  const std::string data = folder.path() + "/data";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--data", data},
      {"--data", data, "--web", "127.0.0.1", "--images", "127.0.0.1:0"},
      {"--data", data, "--web", "127.0.0.1:99999", "--images", "127.0.0.1:0"},
      {"--data", data, "--web", "127.0.0.1:0", "--images", "127.0.0.1:0", "--colour"},
      {"--data", data, "--web", "127.0.0.1:0", "--images", "127.0.0.1:0", "--seed"},
      {"keygen"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {ServiceProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::ChildProcess child(argv);
    EXPECT_EQ(child.Wait(), 2) << ::testing::PrintToString(args);
  }
  // A first start needs its seed; a broken key or seed stops it too.
  quenta::testing::Spit(folder.path() + "/short.key", "too short");
  quenta::testing::Spit(folder.path() + "/bad.json", R"({"accounts": [{"account": "../x", "password": "p"}]})");
  // Files that are missing or broken must exit 1. Each extra --seed comes after the default one,
  // so these cases rely on the later flag being used; "../x" is an account name that is not a
  // plain name.
  const std::vector<std::vector<std::string>> failing = {
      {"--seed", folder.path() + "/missing.json"},
      {"--seed", folder.path() + "/bad.json"},
      {"--signing-key", folder.path() + "/short.key"},
  };
  for (const auto& args : failing) {
    std::vector<std::string> argv = {ServiceProgram(), "--data", data, "--web", "127.0.0.1:0", "--images",
                                     "127.0.0.1:0", "--seed", service_test::SeedFile()};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::ChildProcess child(argv);
    EXPECT_EQ(child.Wait(), 1) << ::testing::PrintToString(args);
  }
}

TEST(ProcessTest, ASecondServiceCannotShareAPort) {
  RunningService first;
  ASSERT_TRUE(first.ready());
  const std::string taken = first.web_address().substr(std::string("http://").size());
  test_support::TempFolder folder;
  test_support::ChildProcess second({ServiceProgram(), "--data", folder.path(), "--web", taken, "--images",
                                     "127.0.0.1:0", "--seed", service_test::SeedFile()});
  // It prints nothing before it fails; were it to start, it would print its addresses.
  if (const auto said = second.ReadLine()) {
    ADD_FAILURE() << "a second service started on " << taken << ": " << *said;
    return;  // the child is killed with its object
  }
  EXPECT_EQ(second.Wait(), 1);
}

// keygen prints the key as 64 lowercase hex characters plus a newline, writes a 64-byte file
// readable only by its owner, and refuses to overwrite an existing key.
TEST(ProcessTest, KeygenWritesAPrivateKeyOnce) {
  test_support::TempFolder folder;
  const std::string key = folder.path() + "/signing.key";
  const std::string output = test_support::OutputOf({ServiceProgram(), "keygen", key});
  EXPECT_EQ(output.size(), 65u) << output;
  // Only lowercase hex digits and the newline may appear.
  EXPECT_EQ(output.find_first_not_of("0123456789abcdef\n"), std::string::npos) << output;
  EXPECT_EQ(quenta::testing::Slurp(key).size(), 64u);
  EXPECT_EQ(quenta::testing::FileMode(key), 0600);

  const std::string before = quenta::testing::Slurp(key);
  test_support::ChildProcess again({ServiceProgram(), "keygen", key});
  EXPECT_NE(again.Wait(), 0);
  EXPECT_EQ(quenta::testing::Slurp(key), before);
}

}  // namespace
