// Where the web views keep what WebKit stores for pages (local storage, IndexedDB, cookies).
#pragma once

typedef struct _WebKitWebContext WebKitWebContext;

namespace platform::gtk {

// The web context every view of the program is made on, made at the first call and kept for the
// program's life. Its data lives in folders of the program's own that only the user may enter, and
// it keeps no disk cache: page addresses carry the session id, which must not be left on disk.
WebKitWebContext* ClientWebContext();

}  // namespace platform::gtk
