// The WebKit view that fills a window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/trace.h"
#include "platform/gtk/web_data.h"
#include "platform/gtk/window.h"
#include "platform/swallowed_keys.h"

namespace platform::gtk {

namespace {

constexpr std::size_t kTracedScriptBytes = 200;
// The bridge's channel exists only in a script world of its own, whose one script runs in the top
// frame of trusted pages: no frame's page script, the top frame's included, can post to it. The
// page's window.external hands each call over to it through an event on the top document.
constexpr char kBridgeWorld[] = "quenta-bridge";
constexpr char kBridgeChannel[] = "quentaBridge";
constexpr char kHandOverEvent[] = "quenta-external-call";
// The page's own world keeps the channel name window.external once posted to. Nothing of ours
// posts there any more, so what arrives is a frame's own script (of any frame, of any origin)
// trying to reach native code: it is refused, and traced so that the attempt is seen.
constexpr char kRefusedChannel[] = "quentaExternal";
// More arguments than any callback takes are not read.
constexpr int kMostPageArguments = 32;

// Every view joins the web process of the program's first view, so that view is held for the
// program's life, even after its window has gone.
WebKitWebView*& FirstView() {
  static WebKitWebView* first = nullptr;
  return first;
}

// Each view has a content manager of its own (a related view would otherwise share the first
// one's), so a page's call is known to come from its own view.
GtkWidget* NewView(WebKitUserContentManager* content) {
  WebKitWebView*& first = FirstView();
  if (first) {
    return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "user-content-manager", content,
                                   "settings", webkit_web_view_get_settings(first), nullptr));
  }
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ClientWebContext(), "user-content-manager", content, nullptr));
  first = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
  return view;
}

// The window.external a trusted page sees: one function per callback, each handing {id, args}
// over to the bridge with every argument as text (a missing or null one as the empty text) and
// returning true. What it uses is taken before any page script runs, so a page cannot redirect it.
std::string ExternalScript(const std::vector<PageCallback>& callbacks) {
  std::string names;
  for (const PageCallback& callback : callbacks) {
    if (!names.empty()) names += ",";
    // Callback names are identifiers of our own table, never outside text.
    names += "\"" + callback.name + "\":" + std::to_string(callback.id);
  }
  return "(function () {\n"
         "  var page = document, dispatch = EventTarget.prototype.dispatchEvent, Call = CustomEvent;\n"
         "  var names = {" + names + "};\n"
         "  var external = {};\n"
         "  Object.keys(names).forEach(function (name) {\n"
         "    var id = names[name];\n"
         "    external[name] = function () {\n"
         "      var args = [];\n"
         "      for (var i = 0; i < arguments.length; ++i) {\n"
         "        var value = arguments[i];\n"
         "        args.push(value === undefined || value === null ? '' : String(value));\n"
         "      }\n"
         "      dispatch.call(page, new Call('" + std::string(kHandOverEvent) + "', {detail: {id: id, args: args}}));\n"
         "      return true;\n"
         "    };\n"
         "  });\n"
         "  Object.defineProperty(window, 'external', {value: Object.freeze(external)});\n"
         "})();\n";
}

// The bridge in its own world: passes each handed-over call to native code as {id, args}.
std::string BridgeScript() {
  return "(function () {\n"
         "  var channel = window.webkit.messageHandlers." + std::string(kBridgeChannel) + ";\n"
         "  document.addEventListener('" + std::string(kHandOverEvent) + "', function (event) {\n"
         "    var call = event.detail;\n"
         "    if (!call || typeof call.id !== 'number' || !Array.isArray(call.args)) return;\n"
         "    channel.postMessage({id: call.id, args: call.args.map(String)});\n"
         "  });\n"
         "})();\n";
}

using JsValuePtr = GPtr<JSCValue, g_object_unref>;

// The id and texts of one posted {id, args}; false for anything else a page may post.
bool ReadPageCall(JSCValue* message, int& id, std::vector<std::string>& args) {
  if (!jsc_value_is_object(message)) return false;
  const JsValuePtr id_value(jsc_value_object_get_property(message, "id"));
  const JsValuePtr args_value(jsc_value_object_get_property(message, "args"));
  if (!jsc_value_is_number(id_value.get()) || !jsc_value_is_array(args_value.get())) return false;
  id = jsc_value_to_int32(id_value.get());
  const JsValuePtr length(jsc_value_object_get_property(args_value.get(), "length"));
  const int count = std::min(jsc_value_to_int32(length.get()), kMostPageArguments);
  for (int i = 0; i < count; ++i) {
    const JsValuePtr item(jsc_value_object_get_property_at_index(args_value.get(), static_cast<guint>(i)));
    const GPtr<char, g_free> text(jsc_value_is_string(item.get()) ? jsc_value_to_string(item.get()) : nullptr);
    args.emplace_back(text ? text.get() : "");
  }
  return true;
}

// The start of a script, cut on a character boundary so the trace line stays UTF-8.
std::string_view ScriptStart(std::string_view script) {
  if (script.size() <= kTracedScriptBytes) return script;
  std::size_t end = kTracedScriptBytes;
  while (end > 0 && (static_cast<unsigned char>(script[end]) & 0xC0) == 0x80) --end;
  return script.substr(0, end);
}

class WebKitBrowser final : public Browser {
 public:
  explicit WebKitBrowser(GtkWidget* window)
      : window_(window),
        content_(webkit_user_content_manager_new()),
        view_(GTK_WIDGET(g_object_ref_sink(NewView(content_.get())))) {
    WebKitSettings* settings = webkit_web_view_get_settings(WebView());
    // Pages may open windows from their own scripts, not only on a click, as they always could;
    // each such window only becomes a navigation of this view that the client is asked about.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // The pages are plain documents: drawn by the web process itself they need no GL context of
    // their own, which without a GPU (a software GL) costs tens of MiB and CPU at every change.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A view that asks for no size leaves a window the user cannot size at a toolkit minimum of its
    // own (200 pixels high); the window is as big as the client places it, however small.
    gtk_widget_set_size_request(view_.get(), 1, 1);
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
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    webkit_user_content_manager_remove_all_scripts(content_.get());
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

  using Browser::RunScript;
  void RunScript(std::string_view script, std::string_view traced_as) override {
    if (HoldUntilLoaded(traced_as, [this, text = std::string(script), traced = std::string(traced_as)] {
          RunScript(text, traced);
        })) {
      return;
    }
    webkit_web_view_evaluate_javascript(WebView(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  void CallFunction(std::string_view function, const std::vector<std::string>& args,
                    std::string_view traced_as) override {
    if (HoldUntilLoaded(traced_as, [this, name = std::string(function), args, traced = std::string(traced_as)] {
          CallFunction(name, args, traced);
        })) {
      return;
    }
    // "function(a0,a1,...)", the values handed over apart as a0, a1, ...
    std::string body(function);
    body += '(';
    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE_VARDICT);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string name = "a" + std::to_string(i);
      body += (i ? "," : "") + name;
      // Bytes that are not UTF-8 arrive as U+FFFD, as they would inside a script's text.
      const GPtr<char, g_free> text(g_utf8_make_valid(args[i].data(), static_cast<gssize>(args[i].size())));
      g_variant_builder_add(&values, "{sv}", name.c_str(), g_variant_new_string(text.get()));
    }
    body += ')';
    // The view only borrows the values: a floating one handed over as it comes from the builder is
    // never freed, and the poll calls this three times a second.
    const GPtr<GVariant, g_variant_unref> arguments(g_variant_ref_sink(g_variant_builder_end(&values)));
    webkit_web_view_call_async_javascript_function(WebView(), body.data(), static_cast<gssize>(body.size()),
                                                   arguments.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void PublishExternal(const std::vector<PageCallback>& callbacks,
                       const std::vector<std::string>& trusted_patterns) override {
    std::vector<const char*> allow;
    for (const std::string& pattern : trusted_patterns) allow.push_back(pattern.c_str());
    allow.push_back(nullptr);
    webkit_user_content_manager_remove_all_scripts(content_.get());
    AddTopFrameScript(ExternalScript(callbacks), nullptr, allow);
    AddTopFrameScript(BridgeScript(), kBridgeWorld, allow);
    if (!channels_open_) {
      g_signal_connect(content_.get(), (std::string("script-message-received::") + kBridgeChannel).c_str(),
                       G_CALLBACK(OnPageMessage), this);
      g_signal_connect(content_.get(), (std::string("script-message-received::") + kRefusedChannel).c_str(),
                       G_CALLBACK(OnRefusedCall), this);
      channels_open_ =
          webkit_user_content_manager_register_script_message_handler_in_world(content_.get(), kBridgeChannel,
                                                                               kBridgeWorld) &&
          webkit_user_content_manager_register_script_message_handler(content_.get(), kRefusedChannel);
    }
  }

 private:
  WebKitWebView* WebView() const { return WEBKIT_WEB_VIEW(view_.get()); }

  // A script run at the start of each trusted document's top frame, in the named world (the page's
  // own world when null).
  void AddTopFrameScript(const std::string& source, const char* world, const std::vector<const char*>& allow) {
    constexpr auto kFrames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto kTime = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source.c_str(), kFrames, kTime, world, allow.data(), nullptr)
              : webkit_user_script_new(source.c_str(), kFrames, kTime, allow.data(), nullptr);
    webkit_user_content_manager_add_script(content_.get(), script);
    webkit_user_script_unref(script);
  }

  // Before the first page has loaded there is no page to run a script in: the script is kept and
  // run, in order with the others kept, once it has loaded (true). Otherwise traces it as run.
  bool HoldUntilLoaded(std::string_view traced_as, std::function<void()> run_later) {
    Trace({"browser", page_loaded_ ? "script" : "script-held", ScriptStart(traced_as), WindowTitle()});
    if (page_loaded_) return false;
    held_scripts_.push_back(std::move(run_later));
    return true;
  }

  void RunHeldScripts() {
    std::vector<std::function<void()>> held;
    held.swap(held_scripts_);
    for (const auto& run : held) run();
  }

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
    browser->RunHeldScripts();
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

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer) {
    const bool ctrl = (key->state & GDK_CONTROL_MASK) != 0;
    const bool alt = (key->state & GDK_MOD1_MASK) != 0;
    return IsSwallowedKey(key->keyval, ctrl, alt);
  }

  static void OnPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* browser = static_cast<WebKitBrowser*>(self);
    int id = 0;
    std::vector<std::string> args;
    if (!ReadPageCall(webkit_javascript_result_get_js_value(result), id, args)) return;
    const std::string url = browser->CurrentUrl();
    // The arguments stay out of the trace: a login call carries the password.
    Trace({"browser", "page-call", std::to_string(id), url, browser->WindowTitle()});
    // The call may close this browser's window: nothing of it is touched afterwards.
    if (browser->events_) browser->events_->OnPageCall(id, args, url);
  }

  static void OnRefusedCall(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* browser = static_cast<WebKitBrowser*>(self);
    int id = 0;
    std::vector<std::string> args;
    const bool readable = ReadPageCall(webkit_javascript_result_get_js_value(result), id, args);
    Trace({"browser", "page-call-refused", readable ? std::to_string(id) : "", browser->CurrentUrl(),
           browser->WindowTitle()});
  }

  GtkWidget* window_;
  GPtr<WebKitUserContentManager, g_object_unref> content_;
  GPtr<GtkWidget, g_object_unref> view_;
  bool channels_open_ = false;
  BrowserEvents* events_ = nullptr;
  bool page_loaded_ = false;
  std::vector<std::function<void()>> held_scripts_;
};

}  // namespace

std::unique_ptr<Browser> MakeBrowser(GtkWidget* window) { return std::make_unique<WebKitBrowser>(window); }

}  // namespace platform::gtk
