#include "capture/clipboard_html.h"

#include <cstdio>

namespace quenta {

std::string ImageFragment(std::string_view address) { return "<img src='" + std::string(address) + "' />"; }

std::string HtmlFormatText(std::string_view fragment) {
  // The header is 97 bytes; the document's start comment follows 14 bytes after it, and the text
  // around the fragment adds 170 bytes in all.
  const unsigned n = static_cast<unsigned>(fragment.size());
  char header[128];
  std::snprintf(header, sizeof header,
                "Version:0.9\r\nStartHTML:%08u\r\nEndHTML:%08u\r\nStartFragment:%08u\r\nEndFragment:%08u\r\n", 97u,
                n + 170, 111u, n + 136);
  return std::string(header) + "<html><body>\r\n<!--StartFragment -->\r\n" + std::string(fragment) +
         "\r\n<!--EndFragment-->\r\n</body></html>";
}

void PutHtmlOnClipboard(platform::Clipboard& clipboard, std::string_view fragment) {
  clipboard.Place({{"HTML Format", HtmlFormatText(fragment)}, {"text/html", std::string(fragment)}});
}

}  // namespace quenta
