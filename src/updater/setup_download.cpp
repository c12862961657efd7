#include "updater/setup_download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/files.h"
#include "core/text.h"
#include "core/url.h"
#include "updater/setup_file.h"
#include "updater/setup_signature.h"
#include "updater/update_names.h"

namespace quenta::updater {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kConnectRetries = 1;
constexpr mode_t kExecutableForUser = 0700;

// The body into the file; the bar follows the count of chunks, not of bytes, so the short last
// read and the empty one count whole as well.
bool ReceiveBody(platform::HttpRequest& request, int file, std::size_t chunk, std::int64_t total,
                 DownloadStateCell& state, const std::function<void(int)>& on_position) {
  std::vector<char> buffer(chunk + 1);
  std::uint64_t counted = 0;
  int shown = 0;
  while (true) {
    state = kReceiving;
    std::fill(buffer.begin(), buffer.end(), 0);
    std::size_t read = 0;
    if (!request.Read(buffer.data(), chunk, read)) return false;
    counted += chunk;
    // The UI thread hears only of changes: a read that leaves the share as it was costs it nothing.
    if (const auto position = BarPosition(counted, total); position && *position != shown) {
      shown = *position;
      on_position(shown);
    }
    if (!WriteAll(file, {buffer.data(), read})) return false;
    if (read == 0) return true;
  }
}

}  // namespace

std::optional<int> BarPosition(std::uint64_t counted, std::int64_t total) {
  if (total <= 0) return std::nullopt;
  return static_cast<int>(std::min<std::uint64_t>(100, counted * 100 / static_cast<std::uint64_t>(total)));
}

void DownloadSetup(platform::Http& http, const SetupOrder& order, DownloadStateCell& state,
                   const std::function<void(int)>& on_position) {
  const auto session = http.OpenSession({kUpdaterName, kConnectTimeoutMs, kConnectRetries});
  if (!session) {
    state = kTransferError;
    return;
  }
  const auto parts = SplitUrl(order.address);
  if (!parts) {
    state = kBadAddress;
    return;
  }
  auto connection = session->Connect(parts->scheme, parts->host, parts->port);
  if (!connection) {
    state = kNoConnection;
    return;
  }
  auto request = connection->OpenRequest("GET", parts->object);
  if (!request) {
    state = kRequestFailed;
    return;
  }
  // A refused or silent peer is an error of the HTTP layer, as a broken body is.
  if (!request->Send()) {
    state = kTransferError;
    return;
  }
  if (request->StatusCode().value_or(0) != 200) {
    state = kNotOk;
    return;
  }
  // The first amount ready is the size of every read.
  std::size_t chunk = 0;
  if (!request->QueryDataAvailable(chunk)) {
    state = kTransferError;
    return;
  }
  const std::int64_t total = DecimalValue(request->ResponseHeader("Content-Length").value_or(std::string()));
  platform::UniqueFd file = CreateSetupFile(order.setup_folder, order.local_path);
  if (!file) {
    state = kNoLocalFile;
    return;
  }
  if (!ReceiveBody(*request, file.get(), chunk, total, state, on_position)) {
    state = kTransferError;  // what arrived so far stays on disk
    return;
  }
  request.reset();
  connection.reset();
  if (!SetupSignatureHolds(*session, order.address, file.get(), order.public_key_hex)) {
    RemoveFile(order.local_path);
    state = kBadSignature;
    return;
  }
  if (::fchmod(file.get(), kExecutableForUser) != 0) {
    state = kTransferError;
    return;
  }
  // Closed before anyone may start it: a program file still open for writing cannot be run.
  file.Reset();
  state = kDone;
}

}  // namespace quenta::updater
