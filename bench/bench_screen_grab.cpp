// A 1920x1080 grab of the screen, read the three ways the backend knows, side by side: shared
// memory (what Grab uses when the server has the extension), a plain GetImage request, and GDK's
// pixbuf (how Grab read before, and still reads pixels of an unusual layout); the first shared grab
// of a program, which sets the segment up; and the backend's Grab as a whole. Needs an X display at
// least that big, e.g. `Xvfb :5 -screen 0 1920x1080x24` and DISPLAY=:5.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gtk/backends.h"
#include "platform/gtk/screen_grab.h"

namespace {

using platform::gtk::ReadWay;
using platform::gtk::PixelReader;
using platform::gtk::RootDrawable;

constexpr platform::Rect kArea{0, 0, 1920, 1080};

// Why the display cannot be measured; empty when it can.
std::string DisplayProblem() {
  static const bool opened = gtk_init_check(nullptr, nullptr);
  if (!opened) return "needs an X display";
  GdkWindow* root = gdk_get_default_root_window();
  if (gdk_window_get_width(root) < kArea.right || gdk_window_get_height(root) < kArea.bottom) {
    return "needs a display of at least 1920x1080";
  }
  return {};
}

// Skips the run unless the display can be measured and 'way' reads what GDK reads: a way that is
// fast but reads something else is no result.
bool ReadsLikeGdk(benchmark::State& state, ReadWay way) {
  if (const std::string problem = DisplayProblem(); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return false;
  }
  platform::Image baseline = platform::gtk::EmptyImage(kArea);
  platform::Image image = platform::gtk::EmptyImage(kArea);
  if (!PixelReader(ReadWay::kPixbuf).Read(RootDrawable(), kArea, {0, 0}, baseline) || !PixelReader(way).Read(RootDrawable(), kArea, {0, 0}, image)) {
    state.SkipWithError("the server refused the read");
    return false;
  }
  if (image.pixels != baseline.pixels) {
    state.SkipWithError("the pixels differ from GDK's");
    return false;
  }
  return true;
}

// Grabs after the first, as every capture after the program's first one makes them.
void BM_Grab(benchmark::State& state, ReadWay way) {
  if (!ReadsLikeGdk(state, way)) return;
  PixelReader reader(way);
  platform::Image image = platform::gtk::EmptyImage(kArea);
  for (auto _ : state) {
    reader.Read(RootDrawable(), kArea, {0, 0}, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArea.Width() * kArea.Height() * 4);
}

// The program's first grab, which sets up whatever its way keeps.
void BM_FirstGrab(benchmark::State& state, ReadWay way) {
  if (!ReadsLikeGdk(state, way)) return;
  platform::Image image = platform::gtk::EmptyImage(kArea);
  for (auto _ : state) {
    PixelReader reader(way);
    reader.Read(RootDrawable(), kArea, {0, 0}, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}

// The backend's Grab as the client calls it: the best way, and a new image for every grab.
void BM_ScreenGrab(benchmark::State& state) {
  if (!ReadsLikeGdk(state, platform::gtk::BestReadWay())) return;
  const std::unique_ptr<platform::Screen> screen = platform::gtk::MakeScreen();
  for (auto _ : state) benchmark::DoNotOptimize(screen->Grab(kArea).pixels.data());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kArea.Width() * kArea.Height() * 4);
}

BENCHMARK_CAPTURE(BM_Grab, shared_memory, ReadWay::kSharedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Grab, get_image, ReadWay::kGetImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Grab, pixbuf, ReadWay::kPixbuf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstGrab, shared_memory, ReadWay::kSharedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScreenGrab)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
