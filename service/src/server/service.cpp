#include "server/service.h"

#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "routes/routes.h"
#include "server/context.h"
#include "server/listener.h"
#include "server/seed.h"
#include "store/schema.h"

namespace quenta::service {

namespace {

// Visits of a member's page and hand-off reports: a few at once from an address or for an
// account, then one more every few seconds.
constexpr double kReportsPerAddress = 20;
constexpr double kReportsPerAccount = 30;
constexpr std::chrono::seconds kPerReport{3};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quenta-service: %s\n", message.c_str());
  return 1;
}

// The accounts of the seed file, when it is there; needed on a first start.
Result<std::vector<SeedAccount>> SeedAccounts(const Options& options, Context& context) {
  if (!std::filesystem::exists(options.seed_file)) {
    Database::Use use = context.database->Lock();
    const auto has = HasAccounts(use);
    if (!has) return has.failure();
    if (!*has) return Failure{500, "a first start needs the seed file " + options.seed_file};
    return std::vector<SeedAccount>();
  }
  auto accounts = ReadSeed(options.seed_file, context.pictures);
  if (!accounts) return accounts.failure();
  const auto seeded = SeedWhenEmpty(*context.database, *accounts);
  if (!seeded) return seeded.failure();
  return accounts;
}

// The data folder holds live session ids and password hashes: only this user may read it. A folder
// made by an older version is closed too, and what it holds.
Status KeepDataPrivate(const std::filesystem::path& data) {
  if (::chmod(data.c_str(), 0700) != 0) return Failure{500, "cannot make " + data.string() + " private"};
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(data, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (entry->is_symlink()) continue;
    ::chmod(entry->path().c_str(), entry->is_directory() ? 0700 : 0600);
  }
  if (error) return Failure{500, "cannot read " + data.string() + ": " + error.message()};
  return Done{};
}

Status Prepare(const Options& options, Context& context) {
  const std::filesystem::path data = options.data_dir;
  context.uploads = data / "uploads";
  context.setup = data / "setup";
  context.www = options.www_dir;
  context.pictures = Pictures(std::filesystem::path(options.seed_file).parent_path() / "pic");
  context.session_idle = options.limits.session_idle;
  context.logins = std::make_unique<LoginGuard>(options.limits.login_hashes);
  context.visits = std::make_unique<ReportBudget>(kReportsPerAddress, kReportsPerAccount, kPerReport);
  context.handoffs = std::make_unique<ReportBudget>(kReportsPerAddress, kReportsPerAccount, kPerReport);
  std::error_code error;
  for (const auto& folder : {context.uploads, context.setup}) {
    std::filesystem::create_directories(folder, error);
    if (error) return Failure{500, "cannot make " + folder.string() + ": " + error.message()};
  }
  if (Status closed = KeepDataPrivate(data); !closed) return closed;
  auto database = Database::Open((data / "quenta.db").string());
  if (!database) return database.failure();
  context.database = std::move(*database);
  if (Status migrated = Migrate(*context.database); !migrated) return migrated;
  if (options.signing_key) {
    auto key = SigningKey::Load(*options.signing_key);
    if (!key) return key.failure();
    context.signing_key.emplace(std::move(*key));
  }
  return Done{};
}

// What the start-up prints: where to reach the service and how to log in.
void Announce(const std::string& web, const std::string& images, const Context& context, bool dev,
              const std::vector<SeedAccount>& accounts) {
  std::printf("web server: %s\n", web.c_str());
  std::printf("image server: %s\n", images.c_str());
  if (context.signing_key) std::printf("signing key: %s\n", context.signing_key->PublicKeyHex().c_str());
  if (dev) std::printf("development addresses: on\n");
  for (const SeedAccount& account : accounts) {
    std::printf("log in as %s / %s\n", account.account.c_str(), account.password.c_str());
  }
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int RunService(const Options& options) {
  if (sodium_init() < 0) return Fail("libsodium cannot start");
  // Signals are taken by sigwait below, so every thread started from here on blocks them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A client that leaves mid-answer must not end the service.
  signal(SIGPIPE, SIG_IGN);
  // Every connection takes a descriptor: the caps are only reachable with the hard limit.
  rlimit descriptors{};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < descriptors.rlim_max) {
    descriptors.rlim_cur = descriptors.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
  }
  // Everything the service writes (the database and its journal, uploads, setup files) is its own.
  ::umask(0077);

  Context context;
  if (Status prepared = Prepare(options, context); !prepared) return Fail(prepared.failure().message);
  const auto accounts = SeedAccounts(options, context);
  if (!accounts) return Fail(accounts.failure().message);

  const auto web = NewListener(options.limits);
  const auto images = NewListener(options.limits);
  AddApiRoutes(*web, context);
  AddClientRoutes(*web, context);
  AddAssetRoutes(*web, context);
  if (options.dev) AddDevRoutes(*web, context);
  AddImageRoutes(*images, context);
  RefuseUnroutedBodies(*web);
  RefuseUnroutedBodies(*images);

  const auto web_port = Bind(*web, options.web);
  if (!web_port) return Fail(web_port.failure().message);
  const auto images_port = Bind(*images, options.images);
  if (!images_port) return Fail(images_port.failure().message);
  const std::string web_address = ListenerAddress(options.web.host, *web_port);
  const std::string images_address = ListenerAddress(options.images.host, *images_port);
  context.addresses =
      Addresses(options.public_web.value_or(web_address), options.public_images.value_or(images_address));

  std::thread web_thread([&web] { web->listen_after_bind(); });
  std::thread images_thread([&images] { images->listen_after_bind(); });
  // httplib's stop() does nothing to a listener that is not accepting yet, so a signal that came
  // before would leave it running: wait for both before saying ready.
  while (!web->is_running() || !images->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Announce(web_address, images_address, context, options.dev, *accounts);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  web->Stop();
  images->Stop();
  web_thread.join();
  images_thread.join();
  return 0;
}

int RunKeygen(const KeygenCommand& command) {
  if (sodium_init() < 0) return Fail("libsodium cannot start");
  const auto public_key = GenerateSigningKey(command.key_file);
  if (!public_key) return Fail(public_key.failure().message);
  std::printf("%s\n", public_key->c_str());
  return 0;
}

}  // namespace quenta::service
