// QUENTA_TRACE: when the variable names a file, every visible platform action appends one line
// "<area>\t<action>\t<detail>..." to it. End-to-end tests read the file instead of the screen.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gtk {

// Fields are joined by tabs; tabs, line ends and backslashes inside a field are escaped, session
// ids are redacted. Safe from any thread; does nothing when QUENTA_TRACE is unset.
void Trace(std::initializer_list<std::string_view> fields);
void Trace(const std::vector<std::string>& fields);

}  // namespace platform::gtk
