// Starting the toolkit, and the folder of the program's resources, for every program of the
// real backend.
#pragma once

#include <string>

namespace platform::gtk {

// True when a display could be opened; X11 only (global keys, idle time and placement need it).
bool StartToolkit(int* argc, char*** argv);

// The "res/" folder beside the running program.
std::string ResourceFolder();

}  // namespace platform::gtk
