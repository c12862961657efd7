// bench_capture_drag [MOVES]: how long the screenshot window takes per pointer move while a
// selection is dragged out (dimmed bands, frame, handles, label and the selection's picture, drawn
// and on the X server), beside a plain full-window cairo copy of the same size in the same run,
// the least any redraw of the whole window costs. Needs a display; run it on a 1920x1080 Xvfb.
// Prints the medians in milliseconds and their ratio.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bridge/external_dispatch.h"
#include "capture/capture_dlg.h"
#include "platform/gtk/gtk_platform.h"
#include "shell/web_popup_dlg.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whatever is invalid is drawn now and has reached the X server when this returns.
void DrawPendingAndSync() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_all_updates();
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync(gdk_display_get_default());
}

void PumpEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

double MedianMs(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

std::vector<double> Timed(int moves, const std::function<void(int)>& step) {
  std::vector<double> samples;
  for (int i = 0; i < moves; ++i) {
    const Clock::time_point start = Clock::now();
    step(i);
    DrawPendingAndSync();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return samples;
}

// The pointer's path: out from the press and back in a loop, so the selection grows and shrinks.
platform::Point PathPoint(int i, platform::Size screen) {
  const int span = std::min(screen.width, screen.height) / 2;
  const int step = i % (2 * span);
  const int reach = step < span ? step : 2 * span - step;
  return {100 + reach * 2, 100 + reach};
}

// The baseline: one window of the screen's size whose every frame is a copy of a whole image.
std::vector<double> PlainCopy(int moves, platform::Size screen) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), screen.width, screen.height);
  gtk_widget_set_app_paintable(window, TRUE);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
  g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
                     cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(data), 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   picture);
  gtk_widget_show(window);
  DrawPendingAndSync();
  PumpEvents();
  const std::vector<double> samples = Timed(moves, [window](int) { gtk_widget_queue_draw(window); });
  gtk_widget_destroy(window);
  cairo_surface_destroy(picture);
  return samples;
}

std::vector<double> SelectionDrag(platform::Platform& platform, int moves) {
  quenta::CExternalDispatch dispatch("/nonexistent/", {}, "http://127.0.0.1:1");
  const auto nowhere = [](const std::string&) { return false; };
  quenta::CWebPopupDlg menu(platform.ui, dispatch, nowhere, "cutmenu");
  quenta::CWebPopupDlg pen_bar(platform.ui, dispatch, nowhere, "cutmenutool");
  menu.Create();
  pen_bar.Create();
  quenta::CCaptureDlg capture(platform, menu, pen_bar, nullptr);
  capture.SetUploadAddress("http://127.0.0.1:1/upload?SS_ID=bench");
  capture.StartCapture(false);
  DrawPendingAndSync();
  PumpEvents();
  const platform::Size screen = platform.screen.PrimarySize();
  capture.OnMouseDown(platform::MouseButton::kLeft, {100, 100});
  std::vector<double> samples =
      Timed(moves, [&capture, screen](int i) { capture.OnMouseMove(PathPoint(i + 1, screen)); });
  capture.OnKeyDown(platform::kKeyEscape);
  PumpEvents();
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::atoi(argv[1]) : 500;
  auto backend = platform::gtk::GtkPlatform::Create(&argc, &argv);
  if (!backend->has_display() || moves <= 0) {
    std::fprintf(stderr, "usage: %s [MOVES], with a display\n", argv[0]);
    return 2;
  }
  platform::Platform& platform = backend->platform();
  const platform::Size screen = platform.screen.PrimarySize();
  // Both twice, interleaved, so a busy moment of the machine falls on both alike; the first of
  // each warms caches.
  PlainCopy(moves / 5, screen);
  SelectionDrag(platform, moves / 5);
  const double plain = MedianMs(PlainCopy(moves, screen));
  const double drag = MedianMs(SelectionDrag(platform, moves));
  std::printf("screen %dx%d, %d moves\n", screen.width, screen.height, moves);
  std::printf("selection drag   median %.3f ms per move\n", drag);
  std::printf("plain full copy  median %.3f ms per frame\n", plain);
  std::printf("ratio drag/plain %.2f (goal <= 1.5; goal per move <= 4 ms)\n", drag / plain);
  return 0;
}
