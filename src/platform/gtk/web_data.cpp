#include "platform/gtk/web_data.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "platform/gtk/files.h"
#include "platform/gtk/trace.h"

namespace platform::gtk {

namespace {

// The folder of the program's own under an XDG base folder, one per program name so that programs
// running side by side never share a store. Nothing, traced, when it is not a private folder of
// this user then: someone else could read or swap what is kept there.
std::optional<std::string> PrivateWebFolder(const std::string& base) {
  const std::string own = base + "/quenta";
  const std::string folder = own + "/" + g_get_prgname() + "-web";
  // The parent is checked before anything is made in it: a link there would take it elsewhere.
  if (MakeFolders(own) && MakePrivate(own) && MakeFolders(folder) && MakePrivate(folder)) return folder;
  Trace({"browser", "unsafe-folder", folder});
  return std::nullopt;
}

// What WebKit keeps in a program's default stores. Only these go: a folder of the program's name
// may hold something else of the user's (an installation, say), which is left alone.
constexpr const char* kWebKitStoreEntries[] = {
    "WebKitCache", "CacheStorage", "hsts-storage.sqlite", "mediakeys", "storage", "localstorage",
    "databases", "indexeddb", "deviceidhashsalts", "itp", "resourceloadstatistics", "serviceworkers",
};

// Earlier versions left WebKit's default store, named after the program, in the cache and data
// folders; the cache held main page addresses with their session ids. A store that is a link is
// never entered: what it points to is not ours.
void RemoveDefaultStores() {
  for (const std::string& base : {CacheHome(), DataHome()}) {
    const std::string store = base + "/" + g_get_prgname();
    struct stat info {};
    if (::lstat(store.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    for (const char* entry : kWebKitStoreEntries) {
      if (!RemoveTree(store + "/" + entry)) Trace({"browser", "leftover-kept", store + "/" + entry});
    }
    ::rmdir(store.c_str());  // only when nothing else is left in it
  }
}

WebKitWebContext* NewClientWebContext() {
  RemoveDefaultStores();
  const std::optional<std::string> data = PrivateWebFolder(DataHome());
  const std::optional<std::string> cache = PrivateWebFolder(CacheHome());
  // Without private folders nothing is kept on disk at all: pages lose their local storage when the
  // program ends, which is better than leaving it readable.
  WebKitWebsiteDataManager* manager =
      data && cache ? webkit_website_data_manager_new("base-data-directory", data->c_str(), "base-cache-directory",
                                                      cache->c_str(), nullptr)
                    : webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // No cache at all, on disk or in memory: a cached answer keeps its address, with the session id in
  // it, in a file. The client's pages are few and small (res/ files and the service's), and a view
  // open all day grows less without one.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

}  // namespace

WebKitWebContext* ClientWebContext() {
  static WebKitWebContext* const context = NewClientWebContext();
  return context;
}

}  // namespace platform::gtk
