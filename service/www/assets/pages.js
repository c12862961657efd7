// The small pages: a system notice (inside the client's tip popup), a member's profile and an
// account's public card. The body's data-page says which one this is.
'use strict';

(function () {
  const { api, el, personCard, memberCard, AuthError } = Q;
  const $ = (id) => document.getElementById(id);

  function problem(err, notFound) {
    if (err instanceof AuthError) return '登录已失效';
    if (err.status === 404) return notFound;
    return err.message || '读取失败';
  }

  // Popup size for the client, width-height in pixels.
  const NOTICE_SIZE = '320-220';

  // The service gives the next notice only once this one is closed, so that it is not replaced
  // before it is read. The client hides the popup itself too (Esc, the window's close), which hides
  // the page: that closes it as well.
  function closeWhenPutAway(id) {
    let shown = document.visibilityState === 'visible';
    let closed = false;
    const close = () => {
      if (closed || !/^\d+$/.test(id)) return;
      closed = true;
      api.post('/chat/api/notice/close', { id }).catch((e) => {
        closed = false; // the next hiding tries again
        console.warn('notice close', e);
      });
    };
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') shown = true;
      else if (shown) close();
    });
    return close;
  }

  async function notice() {
    const id = Q.params.get('id') || '';
    const closeAtService = closeWhenPutAway(id);
    // The popup stays hidden until the page sizes and shows it.
    Q.callHost('CB_CommonAct', NOTICE_SIZE, 'tip_sys');
    const close = $('notice-close');
    close.hidden = !Q.hostHas('CB_CommonAct');
    close.addEventListener('click', () => {
      closeAtService();
      Q.callHost('CB_CommonAct', '', 'tip_close');
    });
    const text = $('notice-text');
    try {
      const n = await api.get('/chat/api/notice', { id });
      text.textContent = String(n.text ?? '');
      $('notice-time').textContent = String(n.time || '');
    } catch (e) {
      text.textContent = problem(e, '这条系统消息不存在');
      text.classList.add('error');
    }
  }

  function failCard(card, message, withLogin) {
    card.replaceChildren(el('p', { class: 'error', text: message }));
    if (withLogin && !Q.inClient) card.append(el('p', {}, [el('a', { href: '/', text: '重新登录' })]));
  }

  async function profile() {
    const card = $('profile-card');
    const id = Q.params.get('id') || '';
    try {
      const me = await api.get('/chat/api/me');
      let person = String(me.memberNumber) === id ? me : null;
      if (!person) {
        const contacts = await api.get('/chat/api/contacts');
        person = (Array.isArray(contacts) ? contacts : []).find((c) => String(c.memberNumber) === id) || null;
      }
      if (!person) {
        failCard(card, '找不到这位成员');
        return;
      }
      document.title = (person.nickname || person.account) + ' - 个人资料';
      memberCard(card, person);
    } catch (e) {
      failCard(card, problem(e, '找不到这位成员'), e instanceof AuthError);
    }
  }

  async function user() {
    const card = $('user-card');
    const m = /^\/u\/([^/]+)\/?$/.exec(location.pathname);
    let account = '';
    try { account = m ? decodeURIComponent(m[1]) : ''; } catch (e) { account = ''; }
    if (!account) {
      failCard(card, '该账号不存在');
      return;
    }
    try {
      const u = await api.get('/api/public/user', { account });
      document.title = (u.nickname || account) + ' - Plovex Quenta';
      personCard(card, { nickname: u.nickname, logo: u.logo, account }, [['工号', account]]);
      card.append(
        el('p', { class: 'muted card-note', text: '您的来访已通知对方。' }),
        el('footer', {}, [el('a', { href: '/about/quenta/', text: 'Plovex Quenta 企业沟通' })]),
      );
    } catch (e) {
      failCard(card, problem(e, '该账号不存在'));
    }
  }

  const pages = { notice, profile, user };
  const run = pages[document.body.dataset.page];
  if (run) run();
})();
