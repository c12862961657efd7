// The main chat page: contacts, visitors, the open conversation and the send box.
// sync.js drives the refreshes (the client's ticks or the page's own timer); settings.js adds the
// settings panel. The state lives in the one global `Chat`.
'use strict';

(function () {
  const { api, el, avatar, shortTime, dayOf, safeUrl, AuthError } = Q;
  const $ = (id) => document.getElementById(id);

  const MESSAGES_PAGE = 200; // the most /chat/api/messages answers at once
  const MAX_UPLOAD_BYTES = 20 * 1024 * 1024;
  const REFRESH_MS = 1000;
  // Inside the client every sync answer says whether something is new, and the lists are fetched
  // then, once the window is shown; at rest they are fetched only this often, for what the answers
  // do not tell (a contact's new name, messages the user sent from elsewhere). Each fetch wakes
  // three processes.
  const QUIET_REFRESH_MS = 30000;

  let readyResolve;
  const Chat = {
    me: null,
    myId: '',
    contacts: new Map(), // member number -> contact as last answered
    contactNodes: new Map(),
    visitors: [],
    visitorNodes: new Map(),
    seenVisitors: new Set(),
    open: null, // { id, lastId, ids: Set, lastDay, running, again }
    tab: 'contacts',
    stopped: false,
    lost: false, // stopped because the session ended; the client may take it back
    clientShown: true, // the client's "main window shown" flag from its latest tick
    lastRefresh: 0,
    refreshing: false,
    newsWaiting: false, // the client's sync told of something new since the last refresh
    ready: new Promise((resolve) => { readyResolve = resolve; }),
  };
  window.Chat = Chat;

  // Fetching the open conversation marks it read, so only do it while someone can see it.
  Chat.visible = function () {
    return Q.inClient ? Chat.clientShown : document.visibilityState !== 'hidden';
  };

  // ---- notices -------------------------------------------------------------------------------

  let toastTimer = 0;
  Chat.toast = function (message, isError) {
    const t = $('toast');
    t.textContent = message;
    t.classList.toggle('error', !!isError);
    t.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { t.hidden = true; }, 6000);
  };

  Chat.sessionLost = function (message) {
    if (Chat.stopped) return;
    Chat.stopped = true;
    Chat.lost = true;
    const banner = $('banner');
    banner.replaceChildren(el('strong', { text: '登录已失效' }));
    if (message) banner.append(el('span', { text: '：' + message }));
    if (!Q.inClient) banner.append(' ', el('a', { href: '/', text: '重新登录' }));
    banner.hidden = false;
    $('composer-text').disabled = true;
    $('send-btn').disabled = true;
  };

  // The client took the session back (its 重新连接): everything the loss stopped runs again.
  Chat.sessionBack = function () {
    if (!Chat.lost) return;
    Chat.lost = false;
    Chat.stopped = false;
    $('banner').hidden = true;
    $('composer-text').disabled = false;
    $('send-btn').disabled = false;
    if (!Chat.me) {
      load().catch((e) => Chat.fail(e, true));
      return;
    }
    Chat.lastRefresh = 0;
    Chat.tick();
    if (Chat.open) Chat.refreshConversation(true).catch((e) => Chat.fail(e, true));
  };

  // A poll that gets no answer, or a server error, shows at once that the page is out of touch; the
  // polls go on, and the first that gets through clears it and catches up. Other refusals are no
  // sign of a lost connection.
  Chat.polled = function (err) {
    const offline = $('offline');
    if (!err) {
      if (offline.hidden) return;
      offline.hidden = true;
      Chat.lastRefresh = 0;
      return;
    }
    if (err instanceof Q.HttpError && (err.status === 0 || err.status >= 500)) offline.hidden = false;
  };

  // Every request of the page ends here on failure: a 401 stops the page, the rest is shown
  // (quiet: background refreshes, which simply try again on the next tick).
  Chat.fail = function (err, quiet, what) {
    if (err instanceof AuthError) {
      Chat.sessionLost('');
      return;
    }
    if (!quiet) Chat.toast((what ? what + '：' : '') + (err.message || String(err)), true);
    else console.warn(err);
  };

  // ---- own account ---------------------------------------------------------------------------

  Chat.renderMe = function () {
    const me = Chat.me;
    $('me').replaceChildren(
      avatar(me.logo, me.nickname, 32),
      el('div', { class: 'me-text' }, [
        el('div', { class: 'me-name', text: me.nickname || me.account }),
        el('div', { class: 'me-account', text: '工号 ' + me.account }),
      ]),
    );
  };

  // A text set to what it already is still replaces the node under it, and the page is laid out again.
  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  // Puts `nodes` into `list` in order, moving only what is out of place, so focus and hover survive
  // a refresh and a refresh that changed nothing changes no node; an empty list says `emptyText`.
  function fillList(list, nodes, emptyText) {
    nodes.forEach((node, i) => { if (list.children[i] !== node) list.insertBefore(node, list.children[i] || null); });
    const empty = !nodes.length && list.firstElementChild?.classList.contains('list-empty') ? list.firstElementChild : null;
    while (list.children.length > Math.max(nodes.length, empty ? 1 : 0)) list.lastElementChild.remove();
    if (empty) setText(empty, emptyText);
    else if (!nodes.length) list.append(el('li', { class: 'list-empty', text: emptyText }));
  }

  // ---- contacts ------------------------------------------------------------------------------

  function previewOf(last) {
    if (!last) return '暂无消息';
    if (last.kind === 'image') return '[图片]';
    return String(last.text || '').replace(/\s+/g, ' ');
  }

  function contactName(c) {
    return String(c.nickname || c.account || c.memberNumber);
  }

  // The parts of each contact's row that change, so that a new message changes texts in place
  // rather than making the row anew: every message would otherwise leave a row's worth of elements
  // for the collector.
  const contactParts = new WeakMap();

  function contactRow(id) {
    const parts = {
      look: '', // the name and logo the avatar shows
      name: el('span', { class: 'row-name' }),
      time: el('time', { class: 'row-time' }),
      preview: el('span', { class: 'row-preview' }),
      badge: el('span', { class: 'badge' }),
    };
    parts.bottom = el('div', { class: 'row-bottom' }, [parts.preview]);
    const li = el('li', {
      class: 'row contact',
      role: 'button',
      tabindex: '0',
      dataset: { id },
      onclick: () => Chat.openContact(id),
      onkeydown: (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); Chat.openContact(id); } },
    }, [el('div', { class: 'row-main' }, [el('div', { class: 'row-top' }, [parts.name, parts.time]), parts.bottom])]);
    contactParts.set(li, parts);
    return li;
  }

  function contactNode(c) {
    const id = String(c.memberNumber);
    let li = Chat.contactNodes.get(id);
    if (!li) {
      li = contactRow(id);
      Chat.contactNodes.set(id, li);
    }
    const parts = contactParts.get(li);
    const name = contactName(c);
    const look = JSON.stringify([name, c.logo]);
    if (parts.look !== look) {
      parts.look = look;
      const picture = avatar(c.logo, name, 38);
      if (li.firstElementChild.classList.contains('avatar')) li.firstElementChild.replaceWith(picture);
      else li.prepend(picture);
    }
    const unread = Math.max(0, parseInt(c.unread, 10) || 0);
    setText(parts.name, name);
    setText(parts.time, c.last ? shortTime(c.last.time) : '');
    setText(parts.preview, previewOf(c.last));
    if (unread > 0) {
      setText(parts.badge, unread > 99 ? '99+' : String(unread));
      parts.badge.title = unread + ' 条未读';
      if (parts.badge.parentNode !== parts.bottom) parts.bottom.append(parts.badge);
    } else {
      parts.badge.remove();
    }
    li.classList.toggle('unread', unread > 0);
    const title = name + '（' + c.account + '）';
    if (li.title !== title) li.title = title;
    li.classList.toggle('active', !!Chat.open && Chat.open.id === id);
    return li;
  }

  Chat.renderContacts = function () {
    const list = $('contact-list');
    const filter = $('filter').value.trim().toLowerCase();
    const wanted = [];
    let unreadTotal = 0;
    for (const c of Chat.contacts.values()) {
      unreadTotal += Math.max(0, parseInt(c.unread, 10) || 0);
      const hay = (contactName(c) + ' ' + c.account).toLowerCase();
      if (!filter || hay.includes(filter)) wanted.push(contactNode(c));
    }
    fillList(list, wanted, filter ? '没有匹配的联系人' : '还没有其他联系人');
    for (const [id, node] of Chat.contactNodes) if (!Chat.contacts.has(id)) { node.remove(); Chat.contactNodes.delete(id); }

    const badge = $('tab-contacts').querySelector('.count');
    setText(badge, unreadTotal > 0 ? (unreadTotal > 99 ? '99+' : String(unreadTotal)) : '');
    // The client titles its window itself; a browser tab shows the unread count.
    if (!Q.inClient) document.title = (unreadTotal > 0 ? '(' + unreadTotal + ') ' : '') + 'Plovex Quenta';
  };

  Chat.refreshContacts = async function () {
    const list = await api.get('/chat/api/contacts');
    const next = new Map();
    for (const c of Array.isArray(list) ? list : []) {
      if (c && c.memberNumber !== undefined && String(c.memberNumber) !== Chat.myId) next.set(String(c.memberNumber), c);
    }
    Chat.contacts = next;
    Chat.renderContacts();
    if (Chat.open) renderHead(Chat.open.id);
  };

  // ---- visitors ------------------------------------------------------------------------------

  function visitorNode(v) {
    const id = String(v.id);
    let li = Chat.visitorNodes.get(id);
    if (!li) {
      li = el('li', { class: 'row visitor', role: 'button', tabindex: '0', dataset: { id } });
      li.addEventListener('click', () => Chat.toggleVisitor(id));
      li.addEventListener('keydown', (e) => { if (e.key === 'Enter') Chat.toggleVisitor(id); });
      Chat.visitorNodes.set(id, li);
    }
    const key = JSON.stringify([v.address, v.place, v.time, v.visits]);
    if (li.dataset.key !== key) {
      li.dataset.key = key;
      const place = v.place ? String(v.place) : '未知位置';
      const address = v.address ? String(v.address) : '未知IP';
      li.replaceChildren(
        el('span', { class: 'visitor-icon', 'aria-hidden': 'true', text: '访' }),
        el('div', { class: 'row-main' }, [
          el('div', { class: 'row-top' }, [
            el('span', { class: 'row-name', text: '访客 ' + id }),
            el('time', { class: 'row-time', text: shortTime(v.time) }),
          ]),
          el('div', { class: 'row-bottom' }, [el('span', { class: 'row-preview', text: place + ' · ' + address })]),
          el('dl', { class: 'visitor-details' }, [
            el('dt', { text: '访客编号' }), el('dd', { text: id }),
            el('dt', { text: 'IP 地址' }), el('dd', { text: address }),
            el('dt', { text: '位置' }), el('dd', { text: place }),
            el('dt', { text: '最近访问' }), el('dd', { text: String(v.time || '') }),
            el('dt', { text: '访问次数' }), el('dd', { text: String(v.visits ?? '') }),
          ]),
        ]),
      );
    }
    li.classList.toggle('new', !Chat.seenVisitors.has(id));
    return li;
  }

  Chat.renderVisitors = function () {
    const list = $('visitor-list');
    if (Chat.tab === 'visitors') for (const v of Chat.visitors) Chat.seenVisitors.add(String(v.id));
    const nodes = Chat.visitors.map(visitorNode);
    fillList(list, nodes, '还没有访客');
    const fresh = Chat.visitors.filter((v) => !Chat.seenVisitors.has(String(v.id))).length;
    setText($('tab-visitors').querySelector('.count'), fresh > 0 ? String(fresh) : '');
  };

  Chat.refreshVisitors = async function () {
    const list = await api.get('/chat/api/visitors');
    const first = Chat.visitorsLoaded !== true;
    Chat.visitors = (Array.isArray(list) ? list : []).filter((v) => v && v.id !== undefined);
    // Visitors from before the page opened are not news.
    if (first) for (const v of Chat.visitors) Chat.seenVisitors.add(String(v.id));
    Chat.visitorsLoaded = true;
    Chat.renderVisitors();
  };

  Chat.toggleVisitor = function (id, forceOpen) {
    const li = Chat.visitorNodes.get(id);
    if (!li) return false;
    const open = forceOpen ? true : !li.classList.contains('expanded');
    for (const other of Chat.visitorNodes.values()) other.classList.remove('expanded');
    li.classList.toggle('expanded', open);
    return true;
  };

  // Opens a visitor's details in the visitors list (the client's visitor notice asks for this).
  Chat.showVisitor = async function (id) {
    if (!Chat.visitorNodes.has(id)) {
      try { await Chat.refreshVisitors(); } catch (e) { Chat.fail(e, true); return; }
    }
    if (!Chat.visitorNodes.has(id)) return;
    Chat.showTab('visitors');
    Chat.toggleVisitor(id, true);
    Chat.visitorNodes.get(id).scrollIntoView({ block: 'nearest' });
  };

  Chat.showTab = function (tab) {
    Chat.tab = tab;
    for (const name of ['contacts', 'visitors']) {
      const on = name === tab;
      $('tab-' + name).setAttribute('aria-selected', on ? 'true' : 'false');
      $(name === 'contacts' ? 'contacts-pane' : 'visitor-list').hidden = !on;
    }
    if (tab === 'visitors') Chat.renderVisitors();
  };

  // ---- the open conversation -----------------------------------------------------------------

  function renderHead(id) {
    const c = Chat.contacts.get(id);
    if (!c) return;
    const key = JSON.stringify([c.nickname, c.logo, c.account]);
    const head = $('conv-head');
    if (head.dataset.key === key) return;
    head.dataset.key = key;
    head.replaceChildren(
      avatar(c.logo, contactName(c), 34),
      el('div', { class: 'conv-title' }, [
        el('div', { class: 'conv-name', text: contactName(c) }),
        el('div', { class: 'conv-account', text: '工号 ' + c.account }),
      ]),
      el('button', { type: 'button', class: 'tool link-button', id: 'profile-btn', text: '资料', onclick: () => Chat.showProfile(id) }),
    );
  }

  Chat.openContact = function (id) {
    id = String(id);
    if (!Chat.contacts.has(id)) return false;
    if (!Chat.open || Chat.open.id !== id) {
      Chat.open = { id, lastId: 0, ids: new Set(), lastDay: '', running: null, again: false };
      $('conv-head').dataset.key = '';
      renderHead(id);
      $('messages').replaceChildren();
      $('conversation').classList.add('has-contact');
      $('composer-text').value = '';
    }
    for (const [cid, node] of Chat.contactNodes) node.classList.toggle('active', cid === id);
    if (!Chat.stopped) $('composer-text').focus();
    Chat.refreshConversation(true).then(() => Chat.refreshContacts()).catch((e) => Chat.fail(e, true));
    return true;
  };

  function isNearBottom(box) {
    return box.scrollHeight - box.scrollTop - box.clientHeight < 80;
  }

  function openImage(address) {
    if (Q.inClient) Q.callHost('CB_ImgView', address, 'viewimg');
    else window.open(address, '_blank', 'noopener');
  }

  function messageNode(m) {
    const own = String(m.from) === Chat.myId;
    const sender = own ? Chat.me : Chat.contacts.get(String(m.from));
    const name = sender ? (sender.nickname || sender.account) : '';
    let body;
    if (m.kind === 'image') {
      const url = safeUrl(String(m.text || ''));
      if (url) {
        const img = el('img', { class: 'thumb', src: url, alt: '图片', loading: 'lazy' });
        img.addEventListener('error', () => img.replaceWith(el('span', { class: 'thumb-broken', text: '[图片无法显示]' })));
        body = el('button', { type: 'button', class: 'bubble image', title: '查看大图', onclick: () => openImage(url) }, [img]);
      } else {
        body = el('div', { class: 'bubble', text: '[图片]' });
      }
    } else {
      body = el('div', { class: 'bubble', text: String(m.text ?? '') });
    }
    return el('li', { class: 'msg ' + (own ? 'own' : 'other'), dataset: { id: String(m.id) } }, [
      avatar(sender ? sender.logo : '', name, 32),
      el('div', { class: 'msg-body' }, [body, el('time', { class: 'msg-time', text: shortTime(m.time), title: String(m.time || '') })]),
    ]);
  }

  function scrollToBottom() {
    const box = $('messages');
    box.scrollTop = box.scrollHeight;
  }

  function appendMessages(list, force) {
    const box = $('messages');
    const open = Chat.open;
    const stick = force || isNearBottom(box);
    let ownAdded = false;
    for (const m of list) {
      const id = String(m.id);
      if (open.ids.has(id)) continue;
      open.ids.add(id);
      open.lastId = Math.max(open.lastId, parseInt(m.id, 10) || 0);
      const day = dayOf(m.time);
      if (day && day !== open.lastDay) {
        open.lastDay = day;
        box.append(el('li', { class: 'day', text: day }));
      }
      box.append(messageNode(m));
      if (String(m.from) === Chat.myId) ownAdded = true;
    }
    if (stick || ownAdded) scrollToBottom();
  }

  // Fetches what is new in the open conversation (everything on opening, page by page). A call
  // while a fetch runs makes that fetch go round once more, so nothing sent meanwhile is missed.
  Chat.refreshConversation = function (force) {
    const open = Chat.open;
    if (!open || Chat.stopped || (!force && !Chat.visible())) return Promise.resolve();
    if (open.running) {
      open.again = true;
      return open.running;
    }
    open.running = (async () => {
      try {
        do {
          open.again = false;
          for (;;) {
            const list = await api.get('/chat/api/messages', { with: open.id, after: open.lastId });
            if (Chat.open !== open) return; // another contact was opened meanwhile
            const msgs = Array.isArray(list) ? list : [];
            appendMessages(msgs, force);
            if (msgs.length < MESSAGES_PAGE) break;
          }
        } while (open.again);
        const hint = $('messages').querySelector('.hint');
        if (open.ids.size) hint?.remove();
        else if (!hint) $('messages').append(el('li', { class: 'hint', text: '还没有消息，打个招呼吧' }));
      } finally {
        open.running = null;
      }
    })();
    return open.running;
  };

  // ---- sending -------------------------------------------------------------------------------

  Chat.send = async function (text, kind) {
    const open = Chat.open;
    if (!open) {
      Chat.toast('请先在左侧选择一个联系人', true);
      return false;
    }
    try {
      await api.post('/chat/api/send', { to: open.id, text, kind: kind || 'text' });
    } catch (e) {
      Chat.fail(e, false, '发送失败');
      return false;
    }
    if (Chat.open === open) await Chat.refreshConversation(true).catch((e) => Chat.fail(e, true));
    Chat.refreshContacts().catch((e) => Chat.fail(e, true));
    return true;
  };

  Chat.sendImage = function (address) {
    if (!Chat.open) {
      Chat.toast('截图未发送：请先在左侧选择一个联系人，再发送截图', true);
      return Promise.resolve(false);
    }
    if (!safeUrl(address)) {
      Chat.toast('图片地址无效，未发送', true);
      return Promise.resolve(false);
    }
    return Chat.send(address, 'image');
  };

  async function submitComposer() {
    const box = $('composer-text');
    const text = box.value;
    if (!text.trim() || Chat.stopped) return;
    if (!Chat.open) { Chat.toast('请先在左侧选择一个联系人', true); return; }
    $('send-btn').disabled = true;
    box.value = '';
    const ok = await Chat.send(text, 'text');
    // Give the text back when it did not go out, unless something new was typed meanwhile.
    if (!ok && !box.value) box.value = text;
    $('send-btn').disabled = Chat.stopped;
    box.focus();
  }

  async function uploadPicture(file) {
    if (!Chat.open) { Chat.toast('请先在左侧选择一个联系人', true); return; }
    if (!/^image\/(png|jpeg|gif)$/.test(file.type)) { Chat.toast('只能发送 PNG、JPEG 或 GIF 图片', true); return; }
    if (file.size > MAX_UPLOAD_BYTES) { Chat.toast('图片太大，最大 20 MB', true); return; }
    const ext = { 'image/png': 'png', 'image/jpeg': 'jpg', 'image/gif': 'gif' }[file.type];
    const fname = 'web' + Date.now() + Math.floor(Math.random() * 1e6) + '.' + ext;
    const data = new FormData();
    data.append('fname', fname);
    data.append('fileToUpload', file, fname);
    Chat.toast('正在上传图片…');
    try {
      const answer = await api.postMultipart('/member/ajax_fileupload.php', data, { source: '-50' });
      if (!answer || !safeUrl(answer.url)) throw new Q.HttpError(0, '上传失败');
      if (await Chat.send(answer.url, 'image')) $('toast').hidden = true;
    } catch (e) {
      Chat.fail(e.status === 413 ? new Q.HttpError(413, '图片太大，最大 20 MB')
        : e.status === 415 ? new Q.HttpError(415, '只能发送 PNG、JPEG 或 GIF 图片') : e, false, '图片发送失败');
    }
  }

  // ---- periodic refresh ----------------------------------------------------------------------

  // Called by every client tick and by the page's own timer; runs at most once a second, and in the
  // client at rest only every QUIET_REFRESH_MS, and not while its window is hidden. (A browser tab
  // in the background goes on: its title shows the unread count.)
  Chat.tick = function () {
    if (Chat.stopped || Chat.refreshing || !Chat.me || (Q.inClient && !Chat.clientShown)) return;
    const now = Date.now();
    const since = now - Chat.lastRefresh;
    if (since < REFRESH_MS - 50) return;
    if (Q.inClient && !Chat.newsWaiting && since < QUIET_REFRESH_MS - 50) return;
    Chat.lastRefresh = now;
    Chat.newsWaiting = false;
    Chat.refreshing = true;
    let trouble = null;
    const failed = (e) => {
      trouble = trouble || e;
      Chat.fail(e, true);
    };
    // The conversation first: reading it clears its unread count before the contacts are fetched.
    Chat.refreshConversation(false)
      .catch(failed)
      .then(() => Promise.all([Chat.refreshContacts(), Chat.refreshVisitors()]))
      .catch(failed)
      .then(() => Chat.polled(trouble))
      .finally(() => { Chat.refreshing = false; });
  };

  // ---- start ---------------------------------------------------------------------------------

  function bindUi() {
    $('tab-contacts').addEventListener('click', () => Chat.showTab('contacts'));
    $('tab-visitors').addEventListener('click', () => Chat.showTab('visitors'));
    $('filter').addEventListener('input', () => Chat.renderContacts());

    const box = $('composer-text');
    box.addEventListener('keydown', (e) => {
      // Enter while an input method is composing picks a candidate; it must not send.
      if (e.key !== 'Enter' || e.shiftKey || e.isComposing || e.keyCode === 229) return;
      e.preventDefault();
      submitComposer();
    });
    $('composer').addEventListener('submit', (e) => { e.preventDefault(); submitComposer(); });

    const picker = $('picture-input');
    $('picture-btn').addEventListener('click', () => {
      if (!Chat.open) { Chat.toast('请先在左侧选择一个联系人', true); return; }
      picker.click();
    });
    picker.addEventListener('change', () => {
      const file = picker.files && picker.files[0];
      picker.value = '';
      if (file) uploadPicture(file);
    });

    const hide = $('cut-hide');
    try { hide.checked = localStorage.getItem('quenta.cutHide') === '1'; } catch (e) { /* storage off */ }
    hide.addEventListener('change', () => {
      try { localStorage.setItem('quenta.cutHide', hide.checked ? '1' : '0'); } catch (e) { /* storage off */ }
    });
    $('cut-btn').addEventListener('click', () => {
      Q.callHost('CB_CutSet', 'hide', hide.checked ? 1 : 0);
      Q.callHost('CB_CutSet', 'menu', 1);
      Q.callHost('CB_CutPic');
    });

    $('logout-btn').addEventListener('click', async () => {
      Chat.stopped = true;
      try { await api.getText('/', { pv_action: 'member.mem_logout' }); } catch (e) { /* leaving anyway */ }
      location.href = '/';
    });
  }

  // The own account, contacts and visitors; again when a session lost before they came is back.
  async function load() {
    Chat.me = await api.get('/chat/api/me');
    Chat.myId = String(Chat.me.memberNumber);
    Chat.renderMe();
    await Promise.all([Chat.refreshContacts(), Chat.refreshVisitors()]);
    Chat.lastRefresh = Date.now();
  }

  Chat.start = async function () {
    bindUi();
    if (!/^[0-9a-f]{32}$/.test(Q.sessionId)) {
      Chat.sessionLost('缺少会话编号');
      readyResolve();
      return;
    }
    try {
      await load();
    } catch (e) {
      Chat.fail(e);
    } finally {
      readyResolve();
    }
  };
})();
