// Folders whose entries are named by process id: /proc, the bus folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::gtk {

// The pids of the folder's entries named "<pid><suffix>", in pid order; other entries are skipped.
std::vector<int> ListPids(const std::string& folder, std::string_view suffix);

}  // namespace platform::gtk
