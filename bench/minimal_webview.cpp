// minimal_webview URL: the least a GTK program with one web view does to show a page, the baseline
// that the client's start-up time and memory are compared with (bench/startup_and_memory.py).
// Prints "loaded URL" once the page has finished loading, then stays until it is killed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent load_event, gpointer) {
  if (load_event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  std::printf("loaded\t%s\n", uri ? uri : "");
  // stdout is a pipe to the benchmark, so it is block-buffered: the line must leave now.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The client's login window has this size.
  gtk_window_set_default_size(GTK_WINDOW(window), 441, 291);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
