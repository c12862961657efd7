// GTK, fontconfig, D-Bus and WebKit keep allocations for the life of the process and never free
// them; leak checking of this program would only report theirs. The client's own code is checked
// for leaks by the unit tests, which run on the fake backend.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
