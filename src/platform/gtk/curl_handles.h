// Owners of libcurl's handles.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace platform::gtk {

// Deleter for an easy handle, called when a UniqueCurl is destroyed.
struct CurlEasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
// curl_slist_free_all frees every node of the list, not just the first.
struct CurlSlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using UniqueCurl = std::unique_ptr<CURL, CurlEasyCleanup>;
using UniqueCurlMulti = std::unique_ptr<CURLM, CurlMultiCleanup>;
using UniqueCurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;

}  // namespace platform::gtk
