// capture_observer: watches screenshot tools from outside, from its own X connection, the way the
// user sees them: a window over the whole screen, and a known pixel of the desktop changing under it.
// It reads one request a line on standard input and answers each with one line:
//
//   paint RRGGBB
//       fills the root window with one colour, the known picture under every capture   -> "painted"
//   show X,Y BEFORE AFTER TIMEOUT_MS COMMAND...
//       runs COMMAND and times from just before it until a full-screen window is mapped and the pixel
//       at X,Y, BEFORE (RRGGBB) until then, reads AFTER (RRGGBB), or anything else when AFTER is
//       "changed"; the screen must be at rest first: the pixel BEFORE and no full-screen window
//       -> "shown MS window 0xID pixel RRGGBB"
//   hide X,Y BEFORE TIMEOUT_MS COMMAND...
//       runs COMMAND and times until no full-screen window is mapped and the pixel reads BEFORE again
//       -> "hidden MS pixel RRGGBB"
//
// Either watch answers "timeout window yes|no pixel RRGGBB" when TIMEOUT_MS passes first, "not at rest
// window yes|no pixel RRGGBB" when a show finds the screen busy, and "error TEXT" for a bad request.
// A command may outlive its request (a tool's start command can be the capture itself): commands are
// reaped as they end, and those still running when the input ends are ended.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollStep = std::chrono::milliseconds(1);  // bounds the error of every time measured
// Implementations of "black at alpha a over it" round the blend differently by one; the observer asks
// whether the darkened picture is on the screen, not whose rounding made it.
constexpr int kChannelTolerance = 1;

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

struct ImageFree {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// Windows come and go between an event and the look at them.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool Near(unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)) > kChannelTolerance) {
      return false;
    }
  }
  return true;
}

std::optional<unsigned> ParseColour(const char* text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 16);
  if (std::strlen(text) != 6 || *end) return std::nullopt;
  return static_cast<unsigned>(value);
}

// The root's children that are mapped, as the server reports them through SubstructureNotify: the
// top-level windows of override-redirect programs and the window manager's frames of the others.
class TopLevels {
 public:
  TopLevels(Display* display, Window root) : display_(display), root_(root) {
    // Selected before the first look, so that no change falls between the look and the events.
    XSelectInput(display, root, SubstructureNotifyMask);
    Window parent = 0, root_return = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root_return, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) Look(children[i], false);
      XFree(children);
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
  }

  void Update() {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      switch (event.type) {
        case MapNotify:
          if (event.xmap.event == root_) Look(event.xmap.window, true);
          break;
        case UnmapNotify:
          if (event.xunmap.event == root_) windows_[event.xunmap.window].mapped = false;
          break;
        case DestroyNotify:
          if (event.xdestroywindow.event == root_) windows_.erase(event.xdestroywindow.window);
          break;
        case ConfigureNotify:
          if (event.xconfigure.event == root_) {
            const XConfigureEvent& c = event.xconfigure;
            windows_[c.window].Place(c.x, c.y, c.width, c.height, c.border_width);
          }
          break;
        case ReparentNotify:
          if (event.xreparent.parent == root_) {
            Look(event.xreparent.window, false);
          } else {
            windows_.erase(event.xreparent.window);
          }
          break;
        default:
          break;
      }
    }
  }

  // A mapped window drawing over all of the screen; 0 for none.
  Window FullScreen() const {
    for (const auto& [window, shape] : windows_) {
      if (shape.mapped && shape.drawn && shape.x <= 0 && shape.y <= 0 && shape.right >= width_ &&
          shape.bottom >= height_) {
        return window;
      }
    }
    return 0;
  }

 private:
  struct Shape {
    bool mapped = false;
    bool drawn = true;  // an InputOnly window hides nothing
    int x = 0, y = 0, right = 0, bottom = 0;

    void Place(int left, int top, int width, int height, int border) {
      x = left, y = top, right = left + width + 2 * border, bottom = top + height + 2 * border;
    }
  };

  void Look(Window window, bool mapped) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, window, &a)) {
      windows_.erase(window);
      return;
    }
    Shape& shape = windows_[window];
    shape.mapped = mapped || a.map_state == IsViewable;
    shape.drawn = a.c_class == InputOutput;
    shape.Place(a.x, a.y, a.width, a.height, a.border_width);
  }

  Display* display_;
  Window root_;
  int width_ = 0, height_ = 0;
  std::map<Window, Shape> windows_;
};

unsigned ReadPixel(Display* display, Window root, int x, int y) {
  const std::unique_ptr<XImage, ImageFree> image(XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap));
  return image ? static_cast<unsigned>(XGetPixel(image.get(), 0, 0)) & 0xffffff : 0xffffffff;
}

// The commands that start or end captures, reaped as they end; those still running at the end are ended.
class Commands {
 public:
  Commands() = default;
  ~Commands() {
    for (const pid_t pid : running_) kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Reap(), !running_.empty() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  bool Start(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    running_.push_back(pid);
    return true;
  }

  void Reap() {
    std::erase_if(running_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  }

 private:
  std::vector<pid_t> running_;
};

struct Watch {
  bool show = true;
  int x = 0, y = 0;
  unsigned before = 0;
  std::optional<unsigned> after;  // none: any other colour than before
  std::chrono::milliseconds timeout{0};
  std::vector<std::string> command;
};

// The request's words into a watch; the text of what is wrong otherwise.
std::string ParseWatch(const std::vector<std::string>& words, Watch& watch) {
  watch.show = words[0] == "show";
  const size_t fixed = watch.show ? 5 : 4;  // words before the command
  if (words.size() <= fixed) return "too few words";
  if (std::sscanf(words[1].c_str(), "%d,%d", &watch.x, &watch.y) != 2) return "not a point: " + words[1];
  const auto before = ParseColour(words[2].c_str());
  if (!before) return "not a colour: " + words[2];
  watch.before = *before;
  if (watch.show && words[3] != "changed") {
    watch.after = ParseColour(words[3].c_str());
    if (!watch.after) return "not a colour: " + words[3];
  }
  watch.timeout = std::chrono::milliseconds(std::atoi(words[fixed - 1].c_str()));
  watch.command.assign(words.begin() + static_cast<long>(fixed), words.end());
  return {};
}

class Observer {
 public:
  explicit Observer(Display* display)
      : display_(display), root_(DefaultRootWindow(display)), windows_(display, root_) {}

  std::string Paint(unsigned colour) {
    XSetWindowBackground(display_, root_, colour);
    XClearWindow(display_, root_);
    XSync(display_, False);
    return "painted";
  }

  std::string Observe(const Watch& watch) {
    char answer[128];
    windows_.Update();
    if (watch.show) {
      const unsigned pixel = ReadPixel(display_, root_, watch.x, watch.y);
      const Window full_screen = windows_.FullScreen();
      if (full_screen || !Near(pixel, watch.before)) {
        std::snprintf(answer, sizeof answer, "not at rest window %s pixel %06x", full_screen ? "yes" : "no", pixel);
        return answer;
      }
    }
    const auto start = Clock::now();
    if (!commands_.Start(watch.command)) return "error cannot run " + watch.command[0];
    for (;;) {
      windows_.Update();
      const Window full_screen = windows_.FullScreen();
      const unsigned pixel = ReadPixel(display_, root_, watch.x, watch.y);
      const auto now = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(now - start).count();
      if (watch.show && full_screen && (watch.after ? Near(pixel, *watch.after) : !Near(pixel, watch.before))) {
        std::snprintf(answer, sizeof answer, "shown %.1f window 0x%lx pixel %06x", ms, full_screen, pixel);
        return answer;
      }
      if (!watch.show && !full_screen && Near(pixel, watch.before)) {
        std::snprintf(answer, sizeof answer, "hidden %.1f pixel %06x", ms, pixel);
        return answer;
      }
      if (now - start > watch.timeout) {
        std::snprintf(answer, sizeof answer, "timeout window %s pixel %06x", full_screen ? "yes" : "no", pixel);
        return answer;
      }
      commands_.Reap();
      // Woken early by a window event, else at the next step.
      pollfd wait{ConnectionNumber(display_), POLLIN, 0};
      poll(&wait, 1, static_cast<int>(kPollStep.count()));
    }
  }

  std::string Answer(const std::string& line) {
    std::istringstream split(line);
    std::vector<std::string> words;
    for (std::string word; split >> word;) words.push_back(word);
    commands_.Reap();
    if (words.size() == 2 && words[0] == "paint") {
      const auto colour = ParseColour(words[1].c_str());
      return colour ? Paint(*colour) : "error not a colour: " + words[1];
    }
    if (words.empty() || (words[0] != "show" && words[0] != "hide")) return "error unknown request: " + line;
    Watch watch;
    const std::string wrong = ParseWatch(words, watch);
    return wrong.empty() ? Observe(watch) : "error " + wrong;
  }

 private:
  Display* display_;
  Window root_;
  TopLevels windows_;
  Commands commands_;
};

}  // namespace

int main() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "capture_observer: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Visual* visual = DefaultVisual(display.get(), DefaultScreen(display.get()));
  if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
    std::fprintf(stderr, "capture_observer: the screen is not 24-bit RGB\n");
    return 2;
  }
  Observer observer(display.get());
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << observer.Answer(line) << std::endl;
  }
  return 0;
}
