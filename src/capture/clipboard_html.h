// The picture's address on the clipboard as an HTML image fragment.
#pragma once

#include <string>
#include <string_view>

#include "platform/clipboard.h"

namespace quenta {

// "<img src='" + address + "' />"
std::string ImageFragment(std::string_view address);

// The "HTML Format" text: a header of fixed length whose offsets (eight digits each) locate the
// document and the fragment, then the document around the fragment.
std::string HtmlFormatText(std::string_view fragment);

// Offers the fragment as "HTML Format" (with its header) and as "text/html" (the fragment itself,
// as programs on this desktop paste it). A clipboard that cannot be taken is left alone.
void PutHtmlOnClipboard(platform::Clipboard& clipboard, std::string_view fragment);

}  // namespace quenta
