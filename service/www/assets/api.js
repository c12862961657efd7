// Shared helpers of the Quenta pages: the service's addresses, the native client's callbacks, and
// safe DOM building. Every page loads this first; it defines the one global `Q`.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const REQUEST_TIMEOUT_MS = 15000;

  // The client defines window.external with its CB_ callbacks; some browsers have a dummy
  // window.external of their own, so only the callback itself tells them apart.
  function hostHas(name) {
    try {
      return typeof window.external !== 'undefined' && window.external !== null &&
        typeof window.external[name] !== 'undefined';
    } catch (e) {
      return false;
    }
  }

  const inClient = hostHas('CB_SendMessage');
  document.documentElement.classList.add(inClient ? 'in-client' : 'in-browser');

  // Calls a client callback when it exists; the client answers asynchronously, so nothing is returned.
  function callHost(name, ...args) {
    if (!hostHas(name)) return false;
    try {
      window.external[name](...args);
      return true;
    } catch (e) {
      console.error('window.external.' + name, e);
      return false;
    }
  }

  class HttpError extends Error {
    constructor(status, message) {
      super(message);
      this.status = status;
    }
  }

  // A 401 from a member address: the session is over and polling must stop.
  class AuthError extends HttpError {}

  function withSession(path, query) {
    const q = new URLSearchParams();
    if (params.get('SS_ID') !== null) q.set('SS_ID', params.get('SS_ID'));
    for (const [k, v] of Object.entries(query || {})) {
      if (v !== undefined && v !== null) q.set(k, String(v));
    }
    const s = q.toString();
    return s ? path + '?' + s : path;
  }

  async function request(method, path, query, body) {
    const ctl = new AbortController();
    const timer = setTimeout(() => ctl.abort(), REQUEST_TIMEOUT_MS);
    let res;
    try {
      res = await fetch(withSession(path, query), {
        method,
        body,
        signal: ctl.signal,
        cache: 'no-store',
        credentials: 'same-origin',
      });
    } catch (e) {
      throw new HttpError(0, '无法连接服务器，请检查网络后重试');
    } finally {
      clearTimeout(timer);
    }
    const text = await res.text();
    if (res.ok) return text;
    let message = '';
    try {
      const obj = JSON.parse(text);
      if (obj && typeof obj.error === 'string') message = obj.error;
    } catch (e) { /* not JSON: keep the generic message */ }
    if (!message) message = '服务器错误（' + res.status + '）';
    if (res.status === 401) throw new AuthError(401, message);
    throw new HttpError(res.status, message);
  }

  function parseJson(text) {
    try {
      return JSON.parse(text);
    } catch (e) {
      throw new HttpError(0, '服务器的回答无法读取');
    }
  }

  function form(fields) {
    const f = new URLSearchParams();
    for (const [k, v] of Object.entries(fields)) {
      if (v !== undefined && v !== null) f.set(k, String(v));
    }
    return f;
  }

  const api = {
    getText: (path, query) => request('GET', path, query),
    get: async (path, query) => parseJson(await request('GET', path, query)),
    postText: (path, fields, query) => request('POST', path, query, form(fields)),
    post: async (path, fields, query) => parseJson(await request('POST', path, query, form(fields))),
    postMultipart: async (path, formData, query) => parseJson(await request('POST', path, query, formData)),
  };

  // Only http(s) addresses reach an img or a link; anything else from the server is dropped.
  function safeUrl(address) {
    if (typeof address !== 'string' || !/^https?:\/\//i.test(address)) return '';
    try {
      const u = new URL(address);
      return (u.protocol === 'http:' || u.protocol === 'https:') ? u.href : '';
    } catch (e) {
      return '';
    }
  }

  // Builds an element; text only ever goes in through textContent.
  function el(tag, props, children) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(props || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (k === 'class') node.className = v;
      else if (k === 'text') node.textContent = v;
      else if (k === 'dataset') Object.assign(node.dataset, v);
      else if (k.startsWith('on')) node.addEventListener(k.slice(2), v);
      else if (k === 'src' || k === 'href') {
        const url = safeUrl(v) || (typeof v === 'string' && v.startsWith('/') && !v.startsWith('//') ? v : '');
        if (url) node.setAttribute(k, url);
      } else node.setAttribute(k, v === true ? '' : String(v));
    }
    for (const c of [].concat(children || [])) {
      if (c === null || c === undefined || c === false) continue;
      node.append(c instanceof Node ? c : String(c));
    }
    return node;
  }

  const AVATAR_COLOURS = ['#4f7cff', '#16a37f', '#e0812b', '#9a5cf0', '#d9475c', '#1e9bc4', '#6b7a8f'];

  // A round picture; without a usable logo (or when it fails to load) the first character of the
  // name on a colour picked from the name, so every person keeps the same colour.
  function avatar(logo, name, size) {
    const label = String(name || '?');
    let hash = 0;
    for (const ch of label) hash = (hash * 31 + ch.codePointAt(0)) >>> 0;
    const box = el('span', { class: 'avatar', 'aria-hidden': 'true' });
    box.style.setProperty('--size', (size || 36) + 'px');
    box.style.background = AVATAR_COLOURS[hash % AVATAR_COLOURS.length];
    box.append(el('span', { class: 'avatar-letter', text: Array.from(label.trim() || '?')[0] }));
    const url = safeUrl(logo);
    if (url) {
      const img = el('img', { src: url, alt: '', loading: 'lazy' });
      img.addEventListener('error', () => img.remove());
      box.append(img);
    }
    return box;
  }

  // A person's picture, name and facts ([label, value] pairs) as the content of `card`.
  function personCard(card, person, lines) {
    card.replaceChildren(
      avatar(person.logo, person.nickname || person.account, 88),
      el('h1', { text: person.nickname || person.account || '' }),
      el('dl', { class: 'facts' }, lines.flatMap(([k, v]) => [el('dt', { text: k }), el('dd', { text: String(v ?? '') })])),
    );
  }

  // A member's profile: the 资料 panel of the main page and the profile page show the same.
  function memberCard(card, member) {
    personCard(card, member, [['昵称', member.nickname], ['工号', member.account], ['编号', member.memberNumber]]);
  }

  function pad(n) { return String(n).padStart(2, '0'); }

  // Server times are local "YYYY-MM-DD hh:mm:ss": today shows hh:mm, other days MM-DD hh:mm.
  function shortTime(t) {
    const m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})/.exec(String(t || ''));
    if (!m) return '';
    const now = new Date();
    const today = now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' + pad(now.getDate());
    const day = m[1] + '-' + m[2] + '-' + m[3];
    if (day === today) return m[4] + ':' + m[5];
    if (m[1] === String(now.getFullYear())) return m[2] + '-' + m[3] + ' ' + m[4] + ':' + m[5];
    return day;
  }

  function dayOf(t) {
    const m = /^(\d{4}-\d{2}-\d{2})/.exec(String(t || ''));
    return m ? m[1] : '';
  }

  window.Q = {
    params,
    sessionId: params.get('SS_ID') || '',
    inClient,
    hostHas,
    callHost,
    HttpError,
    AuthError,
    api,
    safeUrl,
    el,
    avatar,
    personCard,
    memberCard,
    shortTime,
    dayOf,
  };
})();
