// What keeps the main page current, and the functions the native client calls by name.
// Inside the client its timer calls ex_syncdata several times a second; in a browser the page
// polls by itself.
'use strict';

(function () {
  // At rest the service is asked at most once a second, though the client ticks three times as
  // often: each ask wakes the client's processes and the service. After news it asks at once.
  const QUIET_SYNC_MS = 1000;
  let syncInFlight = false;
  let lastAsked = 0;
  let news = true;

  function valueOf(answer, key) {
    const m = new RegExp('(?:^|&)' + key + '=([^&]*)').exec(answer);
    if (!m) return null;
    try { return decodeURIComponent(m[1]); } catch (e) { return m[1]; }
  }

  // The client's tick: ask the service and hand its answer back untouched; the client parses it.
  window.ex_syncdata = function (lastid, shown, active, reconnect, idle) {
    const wasShown = Chat.clientShown;
    Chat.clientShown = String(shown) === '1';
    // The window coming back shows the open conversation as it is now.
    if (Chat.clientShown && !wasShown) Chat.newsWaiting = true;
    Chat.tick();
    // The client ticks faster than an answer may come; a second request would only duplicate it.
    if (syncInFlight) return;
    const now = Date.now();
    if (!news && String(reconnect) !== '1' && now - lastAsked < QUIET_SYNC_MS - 50) return;
    syncInFlight = true;
    lastAsked = now;
    const str = (v) => (v === undefined || v === null ? '' : String(v));
    // Posted, so every poll asks the same address: a web view keeps something for each address a
    // page has fetched, and the idle time would make each one new.
    Q.api.postText('/chat/api/sync', {
      lastid: str(lastid),
      shown: str(shown),
      active: str(active),
      reconnect: str(reconnect),
      idle: str(idle),
      uidnow: Chat.open ? Chat.open.id : '0',
    }).then((answer) => {
      Chat.polled(null);
      Q.callHost('CB_SendMessage', answer);
      const state = valueOf(answer, 'ie_islogin');
      news = valueOf(answer, 'mid') !== null || valueOf(answer, 'ie_visituser') !== null;
      if (news) Chat.newsWaiting = true;
      if (state === '-2') Chat.sessionLost('账号已在其它终端登录');
      else if (state !== null && !(parseInt(state, 10) > 0)) Chat.sessionLost('');
      else if (state !== null) Chat.sessionBack();
      // A message from the open contact: show it now rather than at the next refresh.
      if (Chat.open && valueOf(answer, 'uid') === Chat.open.id) Chat.refreshConversation(false).catch((e) => Chat.fail(e, true));
    }).catch((e) => {
      // The client keeps ticking; a later tick tries again.
      news = false;
      Chat.polled(e);
      console.warn('sync', e);
    }).finally(() => {
      syncInFlight = false;
    });
  };

  // Opens a contact's conversation; with flag 1 a visitor id ("v…") opens that visitor's details.
  window.ex_switchtab = function (id, flag) {
    const target = String(id === undefined || id === null ? '' : id).trim();
    Chat.ready.then(async () => {
      if (/^v\d+$/.test(target)) {
        if (String(flag) === '1') await Chat.showVisitor(target);
        return;
      }
      if (!/^\d+$/.test(target) || target === Chat.myId || Chat.stopped) return;
      if (!Chat.contacts.has(target)) {
        try { await Chat.refreshContacts(); } catch (e) { Chat.fail(e, true); return; }
      }
      if (Chat.contacts.has(target)) {
        Chat.showTab('contacts');
        Chat.openContact(target);
      }
    });
  };

  // The client uploaded a screenshot: send it as a picture to the open conversation.
  window.ex_sendcutimg = function (address) {
    const url = String(address === undefined || address === null ? '' : address).trim();
    Chat.ready.then(() => Chat.sendImage(url));
  };

  Chat.start().then(() => {
    if (Q.inClient || Chat.stopped) return;
    const timer = setInterval(() => {
      if (Chat.stopped) clearInterval(timer);
      else Chat.tick();
    }, 1000);
    // Coming back to a hidden tab: catch up at once.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') { Chat.lastRefresh = 0; Chat.tick(); }
    });
  });
})();
