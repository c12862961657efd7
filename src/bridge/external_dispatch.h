// The page-to-native entry: the fixed table of callback names and ids that every page sees on
// window.external, and the reading of a call's arguments before its handler runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/callback_handler.h"
#include "platform/browser.h"

namespace quenta {

inline constexpr int kUnknownCallback = -1;

struct CallbackName {
  std::string_view name;
  int id;
};

// The 23 callbacks, in id order. Id 19 belongs to no name.
const std::vector<CallbackName>& CallbackTable();

// The id of a callback name, compared byte for byte; kUnknownCallback when it is not in the table.
int CallbackIdOf(std::string_view name);

// Reads the arguments of one call (texts in the page's order; a missing one reads as empty) and
// runs the handler of the id. An id outside the table does nothing.
void InvokeCallback(int id, const std::vector<std::string>& args, CCallbackHandler& handler);

// "r,g,b" with white space around it: each part by decimal conversion.
Colour ColourFromText(std::string_view text);

// The one receiver of every page's calls. Only the program's own local pages and the service's
// pages reach the handlers; a call from any other address is dropped.
class CExternalDispatch {
 public:
  CExternalDispatch(std::string local_page_folder, std::vector<std::string> local_pages, std::string server_base);

  // The handlers of the main window that is current; none before it exists.
  void SetHandler(CCallbackHandler* handler) { handler_ = handler; }
  // Gives a view's trusted pages window.external.
  void PublishTo(platform::Browser& browser) const;
  bool IsTrusted(const std::string& url) const;
  void OnPageCall(int id, const std::vector<std::string>& args, const std::string& page_url);

 private:
  const std::string local_page_folder_;
  const std::vector<std::string> local_pages_;
  const std::string server_base_;
  CCallbackHandler* handler_ = nullptr;
};

}  // namespace quenta
