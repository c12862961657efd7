// The web view of a window: navigation, scripts into the page, and the page's calls into native code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BrowserEvents {
 public:
  virtual ~BrowserEvents() = default;

  // Asked before every navigation of the view (also new-window requests); false cancels it.
  virtual bool OnBeforeNavigate(const std::string& /*url*/) { return true; }
  virtual void OnDocumentComplete(const std::string& /*url*/) {}
  // A page called window.external.<name>(...): the callback id and its arguments as texts, in the
  // page's order. page_url is the view's address when the call arrived.
  virtual void OnPageCall(int /*id*/, const std::vector<std::string>& /*args*/,
                          const std::string& /*page_url*/) {}
};

// One name a page may call on window.external, and the id its calls arrive with.
struct PageCallback {
  std::string name;
  int id = 0;
};

class Browser {
 public:
  virtual ~Browser() = default;

  virtual void SetEvents(BrowserEvents* events) = 0;
  virtual void Navigate(std::string_view url) = 0;
  virtual void Refresh() = 0;
  virtual std::string CurrentUrl() const = 0;
  // Suppresses script-error reporting of the page.
  virtual void SetSilent(bool silent) = 0;
  // Runs script text in the page. Before the first page has loaded, the script is kept and run
  // once it has, in the order asked, before the owner hears of the load. traced_as is what the
  // trace shows of it: a script that carries a secret shows a text without it.
  virtual void RunScript(std::string_view script, std::string_view traced_as) = 0;
  void RunScript(std::string_view script) { RunScript(script, script); }
  // Calls the page's global function with text arguments, as RunScript of `traced_as` would, but
  // through a script whose text is the same whatever the arguments: the page's engine keeps
  // something for every new script text it runs, so a call repeated all day with new values would
  // make it grow all day.
  virtual void CallFunction(std::string_view function, const std::vector<std::string>& args,
                            std::string_view traced_as) = 0;
  // Gives the top frame of pages whose address matches one of `trusted_patterns` (match patterns
  // such as "file:///opt/quenta/res/*" or "http://host/*") a window.external with these callbacks;
  // every call returns true to the page and reaches BrowserEvents::OnPageCall. Other pages and the
  // frames inside a page get none, and the owner still checks the address each call reports.
  virtual void PublishExternal(const std::vector<PageCallback>& callbacks,
                               const std::vector<std::string>& trusted_patterns) = 0;
};

}  // namespace platform
