// What another X client sees of the screen and its windows: the tests look at the display the way
// a user would, never through the object under test.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace x11_test {

// The display's size as another X client reports it.
platform::Size DisplaySize();

// The screen's pixels inside 'area' (on the screen), as opaque ARGB, read by ImageMagick's import.
platform::Image ScreenPixels(const platform::Rect& area);

// A picture with every channel changing along x and y, so that a swapped channel, a shifted row or
// column, or a wrong line length all show.
platform::Image TestPattern(platform::Size size);

// The part of a picture inside 'area', which lies inside it.
platform::Image Part(const platform::Image& picture, const platform::Rect& area);

// The picture under black at alpha 80 of 255, as a capture shows the frozen screen.
platform::Image Darkened(platform::Image picture);

// Empty when the two are the same; else where and how they first differ.
std::string FirstDifference(const platform::Image& got, const platform::Image& expected);

// A window found by its name, as xwininfo reports it; 'found' is false when there is none.
struct WindowInfo {
  bool found = false;
  bool viewable = false;
  platform::Rect rect;  // in root coordinates
};
WindowInfo FindWindow(const std::string& name);

// True once a window manager has put the window of that name into a frame of its own.
bool InAFrame(const std::string& name);

// The names found in each child of the root window and in everything inside it (a window
// manager's frame holds the client's window), from the top of the stack down.
std::vector<std::vector<std::string>> StackFromTop();

// The position from the top of the first root child holding a window of that name; -1 without one.
int StackPosition(const std::vector<std::vector<std::string>>& stack, const std::string& name);

}  // namespace x11_test
