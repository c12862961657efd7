// Starting the toolkit, and the folder of the program's resources, for every program of the
// real backend.
#pragma once

#include <string>

namespace platform::gtk {

// True when a display could be opened; X11 only (global keys, idle time and placement need it).
// Without GL, choosing the windows' visual does not load the GL driver: tens of MiB of resident
// memory that a plain dialog never uses.
bool StartToolkit(int* argc, char*** argv, bool with_gl = true);

// The "res/" folder beside the running program.
std::string ResourceFolder();

}  // namespace platform::gtk
