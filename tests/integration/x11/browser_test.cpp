// The WebKit view against real pages: navigation asked for and refused, load completion, scripts
// kept until the first page has loaded, page functions called with texts, new-window requests kept
// in the view, keys the page never sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/support/scoped_env.h"
#include "integration/support/temp_folder.h"
#include "support/child_process.h"
#include "integration/x11/x11_platform.h"
#include "platform/browser.h"

namespace x11_test {
namespace {

using test_support::ChildProcess;

// Pages written to a temporary folder, addressed by file: URLs.
class Pages {
 public:
  std::string Add(const std::string& name, const std::string& html) {
    const std::string path = folder_.path() + "/" + name;
    std::ofstream(path) << html;
    return "file://" + path;
  }
  // An address that is never written: pages report to the test by navigating to it.
  std::string ReportUrl() const { return "file://" + folder_.path() + "/report"; }
  const std::string& Folder() const { return folder_.path(); }

 private:
  test_support::TempFolder folder_;
};

class Recorder final : public platform::BrowserEvents {
 public:
  bool OnBeforeNavigate(const std::string& url) override {
    asked.push_back(url);
    return allow ? allow(url) : true;
  }
  void OnDocumentComplete(const std::string& url) override {
    completed.push_back(url);
    if (on_complete) on_complete(url);
  }
  void OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url) override {
    calls.push_back({id, args, page_url});
    if (on_call) on_call();
  }

  struct Call {
    int id;
    std::vector<std::string> args;
    std::string page_url;
  };

  std::function<bool(const std::string&)> allow;
  std::function<void(const std::string&)> on_complete;
  std::function<void()> on_call;
  std::vector<Call> calls;
  std::vector<std::string> asked;
  std::vector<std::string> completed;
};

bool AnyStartsWith(const std::vector<std::string>& urls, const std::string& prefix) {
  return std::any_of(urls.begin(), urls.end(), [&](const std::string& url) { return url.starts_with(prefix); });
}

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = X11Platform();
    if (!platform_) GTEST_SKIP() << "needs an X display";
  }

  platform::Platform* platform_ = nullptr;
  Pages pages_;
};

TEST_F(BrowserTest, NavigationIsAskedForAndCompletes) {
  const std::string page = pages_.Add("a.html", "<p>a</p>");
  UiLoop loop(*platform_);
  platform::Browser& browser = loop.window().GetBrowser();
  Recorder recorder;
  recorder.on_complete = [&](const std::string&) { loop.Finish(); };
  browser.SetEvents(&recorder);

  EXPECT_EQ(browser.CurrentUrl(), "") << "no page yet";
  browser.Navigate(page);
  ASSERT_TRUE(loop.Run());
  EXPECT_EQ(recorder.asked, std::vector<std::string>{page});
  EXPECT_EQ(recorder.completed, std::vector<std::string>{page});
  EXPECT_EQ(browser.CurrentUrl(), page);
}

TEST_F(BrowserTest, RefusedNavigationNeverLoads) {
  const std::string start = pages_.Add("start.html", "<p>start</p>");
  const std::string refused = pages_.Add("refused.html", "<p>refused</p>");
  const std::string next = pages_.Add("next.html", "<p>next</p>");
  struct Case {
    const char* source;
    std::function<void(platform::Browser&)> leave_start;
  };
  const std::vector<Case> cases = {
      {"the client", [&](platform::Browser& browser) { browser.Navigate(refused); }},
      {"the page", [&](platform::Browser& browser) { browser.RunScript("location.href = '" + refused + "';"); }},
  };
  for (const Case& c : cases) {
    UiLoop loop(*platform_);
    platform::Browser& browser = loop.window().GetBrowser();
    Recorder recorder;
    recorder.allow = [&](const std::string& url) {
      if (url != refused) return true;
      // Only once the refusal is through does the next navigation start, so the view cannot
      // simply have dropped the refused one for it.
      platform_->ui.Post([&] { browser.Navigate(next); });
      return false;
    };
    recorder.on_complete = [&](const std::string& url) {
      if (url == start) c.leave_start(browser);
      if (url == next) loop.Finish();
    };
    browser.SetEvents(&recorder);
    browser.Navigate(start);
    ASSERT_TRUE(loop.Run()) << c.source;
    EXPECT_TRUE(AnyStartsWith(recorder.asked, refused)) << c.source;
    EXPECT_EQ(recorder.completed, (std::vector<std::string>{start, next})) << c.source;
    EXPECT_EQ(browser.CurrentUrl(), next) << c.source;
  }
}

// A script asked for before the first page has loaded (the notice of a popup whose page is still
// loading) runs once the page is there, in the order asked, before the owner hears of the load.
TEST_F(BrowserTest, ScriptsAskedBeforeTheFirstLoadRunInOrderOnceItHasLoaded) {
  const std::string page =
      pages_.Add("page.html", "<script>var seen = []; function note(x) { seen.push(x); }</script><p>page</p>");
  const std::string report = pages_.ReportUrl();
  UiLoop loop(*platform_);
  platform::Browser& browser = loop.window().GetBrowser();
  Recorder recorder;
  std::string reported;
  recorder.allow = [&](const std::string& url) {
    if (!url.starts_with(report)) return url == page;
    reported = url.substr(report.size());
    loop.Finish();
    return false;
  };
  recorder.on_complete = [&](const std::string&) {
    browser.RunScript("note('loaded'); location.href = '" + report + "?' + seen.join(',');");
  };
  browser.SetEvents(&recorder);

  browser.RunScript("note('before-navigation');");                     // no page asked for yet
  browser.Navigate(page);
  browser.CallFunction("note", {"while-loading"}, "note('while-loading')");  // asked for, not loaded
  ASSERT_TRUE(loop.Run());
  EXPECT_EQ(reported, "?before-navigation,while-loading,loaded");
}

TEST_F(BrowserTest, NewWindowRequestsOpenInTheSameView) {
  const std::string target = pages_.Add("target.html", "<p>target</p>");
  const std::string links = pages_.Add("links.html", "<a id='away' href='" + target + "' target='_blank'>away</a>");
  const std::string opener = pages_.Add("opener.html", "<script>window.open('" + target + "');</script>");
  struct Case {
    const char* how;
    std::string start;
    std::string script;  // run once start has loaded
  };
  const std::vector<Case> cases = {
      {"a link to a new window", links, "document.getElementById('away').click();"},
      {"window.open from a script run by the client", links, "window.open('" + target + "');"},
      {"window.open by the page itself, with no click", opener, ""},
  };
  for (const Case& c : cases) {
    UiLoop loop(*platform_);
    platform::Browser& browser = loop.window().GetBrowser();
    Recorder recorder;
    recorder.on_complete = [&](const std::string& url) {
      if (url == c.start && !c.script.empty()) browser.RunScript(c.script);
      if (url == target) loop.Finish();
    };
    browser.SetEvents(&recorder);
    browser.Navigate(c.start);
    ASSERT_TRUE(loop.Run()) << c.how;
    // A page opening a window while it loads still completes as itself.
    EXPECT_EQ(recorder.completed, (std::vector<std::string>{c.start, target})) << c.how;
    EXPECT_EQ(browser.CurrentUrl(), target) << c.how;
    EXPECT_TRUE(AnyStartsWith(recorder.asked, target)) << c.how << ": the client must be asked first";
  }
}

TEST_F(BrowserTest, ViewsStillWorkAfterTheFirstViewsWindowHasGone) {
  const std::string first = pages_.Add("first.html", "<p>first</p>");
  const std::string second = pages_.Add("second.html", "<p>second</p>");
  for (const std::string& page : {first, second}) {
    UiLoop loop(*platform_);
    platform::Browser& browser = loop.window().GetBrowser();
    Recorder recorder;
    recorder.on_complete = [&](const std::string&) { loop.Finish(); };
    browser.SetEvents(&recorder);
    browser.Navigate(page);
    ASSERT_TRUE(loop.Run()) << page;
    EXPECT_EQ(recorder.completed, std::vector<std::string>{page});
  }
}

// window.external exists in trusted pages only; its calls arrive with their id, their arguments as
// texts in the page's order and the calling page's address, and the page gets true back.
TEST_F(BrowserTest, TrustedPagesReachNativeCodeThroughWindowExternal) {
  const std::string report = pages_.ReportUrl();
  const std::string calls_page = pages_.Add("trusted.html", R"(<script>
    var back = window.external.CB_CutSet('hide', 12);
    window.external.CB_ViewMsg("it's \\ \"quoted\"", null, undefined);
    window.external.CB_Close();
    location.href = ')" + report + R"(?' + back + ',' + typeof window.external.CB_close;
  </script>)");
  test_support::TempFolder elsewhere;
  const std::string stranger = "file://" + elsewhere.path() + "/stranger.html";
  std::ofstream(elsewhere.path() + "/stranger.html")
      << "<script>location.href = '" + report + "?' + typeof (window.external && window.external.CB_Close);</script>";

  const std::vector<platform::PageCallback> callbacks = {{"CB_Close", 2}, {"CB_ViewMsg", 3}, {"CB_CutSet", 20}};
  for (const std::string& page : {calls_page, stranger}) {
    UiLoop loop(*platform_);
    platform::Browser& browser = loop.window().GetBrowser();
    browser.PublishExternal(callbacks, {"file://" + pages_.Folder() + "/*"});
    Recorder recorder;
    std::string reported;
    // Calls and the report travel separately: the run ends once both are in.
    const std::size_t expected_calls = page == stranger ? 0 : 3;
    const auto finish_when_done = [&] {
      if (!reported.empty() && recorder.calls.size() >= expected_calls) loop.Finish();
    };
    recorder.on_call = finish_when_done;
    recorder.allow = [&](const std::string& url) {
      if (!url.starts_with(report)) return true;
      reported = url.substr(report.size() + 1);
      finish_when_done();
      return false;
    };
    browser.SetEvents(&recorder);
    browser.Navigate(page);
    ASSERT_TRUE(loop.Run()) << page;
    if (page == stranger) {
      EXPECT_EQ(reported, "undefined") << "an untrusted page must not see the callbacks";
      EXPECT_TRUE(recorder.calls.empty());
      continue;
    }
    EXPECT_EQ(reported, "true,undefined") << "calls return true; names are case-sensitive";
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].id, 20);
    EXPECT_EQ(recorder.calls[0].args, (std::vector<std::string>{"hide", "12"}));
    EXPECT_EQ(recorder.calls[1].id, 3);
    EXPECT_EQ(recorder.calls[1].args, (std::vector<std::string>{"it's \\ \"quoted\"", "", ""}));
    EXPECT_EQ(recorder.calls[2].id, 2);
    EXPECT_TRUE(recorder.calls[2].args.empty());
    EXPECT_EQ(recorder.calls[2].page_url, calls_page);
  }
}

// Only the top frame of a trusted page reaches native code. A frame inside it tries the channel
// window.external once posted to, its own and its parent's: what gets through is refused and
// traced. The bridge's own channel is out of reach of every page script, the top frame's too,
// while the top frame's call through window.external still arrives.
TEST_F(BrowserTest, FramesInsideATrustedPageCannotCallNativeCode) {
  test_support::TempFolder trace_folder;
  const std::string trace = trace_folder.path() + "/trace";
  const test_support::ScopedEnv trace_env("QUENTA_TRACE", trace);
  const std::string report = pages_.ReportUrl();
  // Each attempt is noted as "posted" or with why it could not be made.
  const std::string attempts = R"(
    var tried = [];
    [['own', window, 'quentaExternal'], ['parent', parent, 'quentaExternal'],
     ['own-bridge', window, 'quentaBridge'], ['parent-bridge', parent, 'quentaBridge']].forEach(function (a) {
      try {
        a[1].webkit.messageHandlers[a[2]].postMessage({id: 3, args: ['from the frame']});
        tried.push(a[0] + ':posted');
      } catch (e) {
        tried.push(a[0] + ':' + e.name);
      }
    });
    parent.postMessage(tried.join(',') + ',external:' + typeof (window.external && window.external.CB_ViewMsg), '*');
  )";
  const std::string top = R"(<script>
    addEventListener('message', function (event) {
      window.external.CB_ViewMsg('from the top');
      location.href = ')" + report + R"(?' + event.data + ',top-bridge:' + typeof window.webkit.messageHandlers.quentaBridge;
    });
  </script>)";
  pages_.Add("frame.html", "<script>" + attempts + "</script>");
  struct Case {
    const char* frame;
    std::string page;
    std::string tried;  // what the frame could try
    int refused;
  };
  const std::vector<Case> cases = {
      // a frame whose document the page wrote itself: of the page's origin, so it reaches the parent
      {"a frame of the page's own writing",
       pages_.Add("with_srcdoc.html", top + "<iframe srcdoc=\"<script>" + attempts + "</script>\"></iframe>"),
       "own:posted,parent:posted,own-bridge:TypeError,parent-bridge:TypeError,external:undefined,top-bridge:undefined",
       2},
      // a page of the trusted folder: each file page is an origin of its own here, kept from its parent
      {"a page of the same folder", pages_.Add("with_frame.html", top + "<iframe src='frame.html'></iframe>"),
       "own:posted,parent:SecurityError,own-bridge:TypeError,parent-bridge:SecurityError,external:undefined,"
       "top-bridge:undefined",
       1},
  };
  for (const Case& c : cases) {
    std::remove(trace.c_str());
    UiLoop loop(*platform_);
    platform::Browser& browser = loop.window().GetBrowser();
    browser.PublishExternal({{"CB_ViewMsg", 3}}, {"file://" + pages_.Folder() + "/*"});
    Recorder recorder;
    std::string reported;
    recorder.allow = [&](const std::string& url) {
      if (!url.starts_with(report)) return true;
      reported = url.substr(report.size() + 1);
      return false;
    };
    browser.SetEvents(&recorder);
    const auto refused = [&] {
      std::ifstream lines(trace);
      int count = 0;
      for (std::string line; std::getline(lines, line);) count += line.starts_with("browser\tpage-call-refused\t3\t");
      return count;
    };
    // Calls, refusals and the report travel separately: the run ends once all are in.
    loop.PollEvery(50, [&] {
      if (!reported.empty() && !recorder.calls.empty() && refused() >= c.refused) loop.Finish();
    });
    browser.Navigate(c.page);
    EXPECT_TRUE(loop.Run()) << c.frame;
    EXPECT_EQ(reported, c.tried) << c.frame;
    EXPECT_EQ(refused(), c.refused) << c.frame;
    ASSERT_EQ(recorder.calls.size(), 1u) << c.frame << ": a frame's call reached native code";
    EXPECT_EQ(recorder.calls[0].args, std::vector<std::string>{"from the top"}) << c.frame;
  }
}

// A called page function gets exactly the texts it is given, whatever they hold; bytes that are not
// UTF-8 arrive replaced.
TEST_F(BrowserTest, CalledPageFunctionsGetTheirArgumentsAsTheyAre) {
  const std::string page = pages_.Add("called.html", R"(<script>
    function handOver() {
      window.external.CB_ViewMsg.apply(null, Array.from(arguments).concat([String(arguments.length)]));
    }
  </script>)");
  UiLoop loop(*platform_);
  platform::Browser& browser = loop.window().GetBrowser();
  browser.PublishExternal({{"CB_ViewMsg", 3}}, {"file://" + pages_.Folder() + "/*"});
  Recorder recorder;
  const std::vector<std::string> values = {"it's \\ \"q\"", "');location.href='about:blank';('", "</script>\n",
                                           "第三 \xe2\x80\xa8", "", "not UTF-8 \xff"};
  recorder.on_complete = [&](const std::string&) { browser.CallFunction("handOver", values, "handOver(…)"); };
  recorder.on_call = [&] { loop.Finish(); };
  browser.SetEvents(&recorder);
  browser.Navigate(page);
  ASSERT_TRUE(loop.Run());
  ASSERT_EQ(recorder.calls.size(), 1u);
  std::vector<std::string> expected = values;
  expected.back() = "not UTF-8 \xef\xbf\xbd";
  expected.push_back(std::to_string(values.size()));
  EXPECT_EQ(recorder.calls[0].args, expected);
  EXPECT_EQ(recorder.completed.size(), 1u) << "the call navigated nowhere";
}

// The page lists every key pressed and reports the list once an 'x' has come and gone; each chord
// is sent before an 'x'. Reporting on the release leaves no key held down for the next chord.
TEST_F(BrowserTest, BrowserCommandKeysNeverReachThePage) {
  const std::string report = pages_.ReportUrl();
  const std::string page = pages_.Add("keys.html", R"(<body><script>
    let keys = [];
    document.addEventListener('keydown', (e) => {
      if (['Control', 'Shift', 'Alt'].includes(e.key)) return;
      keys.push((e.ctrlKey ? 'ctrl+' : '') + (e.altKey ? 'alt+' : '') + e.key.toLowerCase());
    });
    document.addEventListener('keyup', (e) => {
      if (e.key === 'x') { location.href = ')" + report + R"(?' + keys.join(','); keys = []; }
    });
  </script></body>)");
  struct Case {
    const char* chord;
    std::string page_sees;
  };
  const std::vector<Case> cases = {
      {"F5", "x"},        {"ctrl+o", "x"}, {"ctrl+p", "x"},       {"ctrl+n", "x"},       {"ctrl+f", "x"},
      {"ctrl+l", "x"},    {"ctrl+a", "x"}, {"ctrl+shift+a", "x"},  // with Shift the key is 'A'
      {"ctrl+c", "ctrl+c,x"},                                       // editing keys stay the page's
      {"ctrl+v", "ctrl+v,x"},
      {"alt+F5", "alt+f5,x"},                                       // system keys are never swallowed
      {"ctrl+alt+a", "ctrl+alt+a,x"},
  };
  // The page has a window of its own that stays shown: the loop's window hides after each run,
  // and the typist must not find it about to go.
  UiLoop loop(*platform_);
  const std::unique_ptr<platform::Window> page_window = platform_->ui.CreateWindow(TestWindow("keys test"));
  page_window->Show();
  platform::Browser& browser = page_window->GetBrowser();
  Recorder recorder;
  std::string seen;
  recorder.allow = [&](const std::string& url) {
    if (!url.starts_with(report)) return true;
    seen = url.substr(report.size() + 1);
    loop.Finish();
    return false;
  };
  recorder.on_complete = [&](const std::string&) { loop.Finish(); };
  browser.SetEvents(&recorder);
  browser.Navigate(page);
  ASSERT_TRUE(loop.Run());

  for (const Case& c : cases) {
    seen.clear();
    ChildProcess typist({"xdotool", "search", "--sync", "--onlyvisible", "--name", "keys test", "windowfocus",
                         "--sync", "key", "--delay", "20", c.chord, "x"});
    ASSERT_TRUE(loop.Run()) << c.chord;
    EXPECT_EQ(seen, c.page_sees) << c.chord;
  }
}

}  // namespace
}  // namespace x11_test
