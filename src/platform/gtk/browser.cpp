// The WebKit view that fills a window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/trace.h"
#include "platform/gtk/window.h"

namespace platform::gtk {

namespace {

constexpr std::size_t kTracedScriptBytes = 200;

// Every view joins the web process of the program's first view, so that view is held for the
// program's life, even after its window has gone.
WebKitWebView*& FirstView() {
  static WebKitWebView* first = nullptr;
  return first;
}

GtkWidget* NewView() {
  WebKitWebView*& first = FirstView();
  if (first) return webkit_web_view_new_with_related_view(first);
  GtkWidget* view = webkit_web_view_new();
  first = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
  return view;
}

// The start of a script, cut on a character boundary so the trace line stays UTF-8.
std::string_view ScriptStart(std::string_view script) {
  if (script.size() <= kTracedScriptBytes) return script;
  std::size_t end = kTracedScriptBytes;
  while (end > 0 && (static_cast<unsigned char>(script[end]) & 0xC0) == 0x80) --end;
  return script.substr(0, end);
}

// Keys the page never sees: reload, and the open, print, new window, find, address and select-all
// commands of a browser, which have no meaning inside the client.
bool IsSwallowedKey(const GdkEventKey& key) {
  if (key.keyval == GDK_KEY_F5) return true;
  if (!(key.state & GDK_CONTROL_MASK)) return false;
  switch (gdk_keyval_to_lower(key.keyval)) {
    case GDK_KEY_o:
    case GDK_KEY_p:
    case GDK_KEY_n:
    case GDK_KEY_f:
    case GDK_KEY_l:
    case GDK_KEY_a: return true;
    default: return false;
  }
}

class WebKitBrowser final : public Browser {
 public:
  explicit WebKitBrowser(GtkWidget* window) : window_(window), view_(GTK_WIDGET(g_object_ref_sink(NewView()))) {
    // Pages may open windows from their own scripts, not only on a click, as they always could;
    // each such window only becomes a navigation of this view that the client is asked about.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(WebView()), TRUE);
    gtk_container_add(GTK_CONTAINER(window_), view_.get());
    gtk_widget_show(view_.get());
    gtk_widget_grab_focus(view_.get());
    g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_.get(), "create", G_CALLBACK(OnCreateView), this);
    g_signal_connect(view_.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_.get(), "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view_.get(), "key-press-event", G_CALLBACK(OnKeyPress), this);
  }

  ~WebKitBrowser() override {
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    if (WebView() != FirstView()) {
      gtk_widget_destroy(view_.get());
      return;
    }
    // The first view outlives its window for the views still to come; it must not keep running
    // the page of a window that is gone.
    gtk_container_remove(GTK_CONTAINER(window_), view_.get());
    webkit_web_view_load_uri(WebView(), "about:blank");
  }

  void SetEvents(BrowserEvents* events) override { events_ = events; }

  // The navigation is asked for through "decide-policy", as every other one is.
  void Navigate(std::string_view url) override { webkit_web_view_load_uri(WebView(), std::string(url).c_str()); }

  void Refresh() override {
    Trace({"browser", "refresh", CurrentUrl(), WindowTitle()});
    webkit_web_view_reload(WebView());
  }

  std::string CurrentUrl() const override {
    const char* uri = webkit_web_view_get_uri(WebView());
    return uri ? uri : "";
  }

  // WebKit never shows script errors to the user, so there is nothing to turn off.
  void SetSilent(bool silent) override { Trace({"browser", "silent", silent ? "on" : "off", WindowTitle()}); }

  void RunScript(std::string_view script) override {
    if (!page_loaded_) {
      Trace({"browser", "script-skipped", ScriptStart(script), WindowTitle()});
      return;
    }
    Trace({"browser", "script", ScriptStart(script), WindowTitle()});
    webkit_web_view_evaluate_javascript(WebView(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

 private:
  WebKitWebView* WebView() const { return WEBKIT_WEB_VIEW(view_.get()); }

  // The trace names a view by its window's title.
  std::string WindowTitle() const {
    const char* title = gtk_window_get_title(GTK_WINDOW(window_));
    return title ? title : "";
  }

  bool AllowNavigation(const std::string& url) {
    const bool allowed = !events_ || events_->OnBeforeNavigate(url);
    Trace({"browser", allowed ? "navigate" : "cancel", url, WindowTitle()});
    return allowed;
  }

  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      OpenHere(view, url);
      return TRUE;
    }
    if (static_cast<WebKitBrowser*>(self)->AllowNavigation(url)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // Script's window.open asks for a new view here rather than through "decide-policy".
  static GtkWidget* OnCreateView(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
    OpenHere(view, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    return nullptr;
  }

  // The client has no other windows for pages: a page meant for a new window opens in this view,
  // asked for as this view's navigation.
  static void OpenHere(WebKitWebView* view, const std::string& url) { webkit_web_view_load_uri(view, url.c_str()); }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent load_event, gpointer self) {
    if (load_event != WEBKIT_LOAD_FINISHED) return;
    auto* browser = static_cast<WebKitBrowser*>(self);
    browser->page_loaded_ = true;
    // The address of the document that finished, which the view's own address is not when another
    // navigation has already been asked for (a page that opens a window while it loads).
    WebKitWebResource* document = webkit_web_view_get_main_resource(view);
    const char* document_uri = document ? webkit_web_resource_get_uri(document) : nullptr;
    const std::string url = document_uri ? document_uri : browser->CurrentUrl();
    Trace({"browser", "loaded", url, browser->WindowTitle()});
    if (browser->events_) browser->events_->OnDocumentComplete(url);
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;  // the client never shows one
  }

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer) { return IsSwallowedKey(*key); }

  GtkWidget* window_;
  GPtr<GtkWidget, g_object_unref> view_;
  BrowserEvents* events_ = nullptr;
  bool page_loaded_ = false;
};

}  // namespace

std::unique_ptr<Browser> MakeBrowser(GtkWidget* window) { return std::make_unique<WebKitBrowser>(window); }

}  // namespace platform::gtk
