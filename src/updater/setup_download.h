// The download thread: the setup file from the service to its local path, chunk by chunk through
// one buffer, then its signature.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/http.h"
#include "updater/download_state.h"

namespace quenta::updater {

// What the dialog hands the thread.
struct SetupOrder {
  std::string address;
  std::string local_path;
  std::string setup_folder;    // the program folder's "setUp/", which local_path must stay in
  std::string public_key_hex;  // of the deployment settings; empty: no update can be trusted
};

// The bar's position after counted bytes of total: the share in percent, at most 100. Nothing
// when the answer gave no length (or 0): the bar cannot show a share of it and stays where it is.
std::optional<int> BarPosition(std::uint64_t counted, std::int64_t total);

// Runs the whole download and leaves its outcome in state (kDone, or a failure). Each change of
// the bar's position goes to on_position, from this thread. A partly written file stays; a file
// whose signature fails is deleted; a verified one is made executable for the user.
void DownloadSetup(platform::Http& http, const SetupOrder& order, DownloadStateCell& state,
                   const std::function<void(int position)>& on_position);

}  // namespace quenta::updater
