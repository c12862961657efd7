// What the updater's tests do as another X client of the display.
#pragma once

#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace updater_test {

// Sends WM_DELETE_WINDOW to the shown top-level window whose _NET_WM_NAME is name; false when
// there is none.
bool RequestClose(const std::string& name);

// A connection held open for a test's length: a virtual server resets whenever its last client
// leaves, and a program connecting just then finds no display.
class HeldDisplay {
 public:
  HeldDisplay();
  ~HeldDisplay();
  HeldDisplay(const HeldDisplay&) = delete;
  HeldDisplay& operator=(const HeldDisplay&) = delete;

 private:
  Display* display_;
};

}  // namespace updater_test
