// The login window: remembered accounts, the login request, and the hand-over to the native side.
'use strict';

const LOGIN_TIMEOUT_MS = 20000;

const loginView = {
  form: document.getElementById('login-form'),
  account: document.getElementById('account'),
  toggle: document.getElementById('account-toggle'),
  list: document.getElementById('account-list'),
  password: document.getElementById('password'),
  remember: document.getElementById('remember'),
  button: document.getElementById('login-button'),
  status: document.getElementById('status'),
  photo: document.getElementById('photo'),
  autorun: document.getElementById('autorun-mark'),
  version: document.getElementById('version'),
  update: document.getElementById('update-link'),
};

const serverBase = readServerBase();
let rememberedUsers = [];
let userPhotos = [];
let passwordFilledFor = ''; // the account whose remembered password is in the field
let pendingLogin = null; // what was submitted, kept while the native side checks the account
let loggingIn = false;

function readServerBase() {
  const text = new URLSearchParams(location.search).get('server') || '';
  try {
    const url = new URL(text);
    if (url.protocol === 'http:' || url.protocol === 'https:') return url.href.replace(/\/+$/, '');
  } catch (e) { /* no usable address: logging in reports it cannot reach the server */ }
  return '';
}

// "account:password:remember:nickname"; the password may itself hold ':'.
function parseUserLine(line) {
  const first = line.indexOf(':');
  if (first < 0) return line ? { account: line, password: '', remember: '0', nickname: '' } : null;
  const last = line.lastIndexOf(':');
  const beforeLast = line.lastIndexOf(':', last - 1);
  const account = line.slice(0, first);
  if (!account) return null;
  if (last === first) return { account, password: '', remember: '0', nickname: decodeText(line.slice(last + 1)) };
  return {
    account,
    password: beforeLast > first ? line.slice(first + 1, beforeLast) : '',
    remember: line.slice(Math.max(beforeLast, first) + 1, last),
    nickname: decodeText(line.slice(last + 1)),
  };
}

function parseUsers(text) {
  const seen = new Set();
  const users = [];
  for (const line of asText(text).split('+')) {
    const user = parseUserLine(line.trim());
    if (user && !seen.has(user.account)) {
      seen.add(user.account);
      users.push(user);
    }
  }
  return users;
}

function photoOf(account) {
  const name = `uphoto_${account}.jpg`;
  const path = userPhotos.find((p) => p.slice(p.lastIndexOf('/') + 1) === name);
  return path ? pictureAddress(path) : '';
}

function showPhoto(account) {
  setPicture(loginView.photo, account ? photoOf(account) : '');
}

function showStatus(text, isError = false) {
  loginView.status.textContent = text;
  loginView.status.classList.toggle('error', isError);
}

function setLoggingIn(on) {
  loggingIn = on;
  document.body.classList.toggle('logging-in', on);
  loginView.button.disabled = on;
  loginView.button.textContent = on ? '正在登录' : '登录';
  for (const input of [loginView.account, loginView.password, loginView.remember, loginView.toggle]) input.disabled = on;
  if (on) closeList();
}

// ---- Remembered accounts ----

function renderList() {
  loginView.list.replaceChildren();
  for (const user of rememberedUsers) {
    const option = make('li', 'combo-option');
    option.setAttribute('role', 'option');
    option.tabIndex = -1;
    option.dataset.account = user.account;

    const picture = make('img', 'avatar');
    picture.alt = '';
    setPicture(picture, photoOf(user.account));
    const who = make('span', 'who');
    who.append(make('span', 'nickname ellipsis', user.nickname || user.account),
      make('span', 'account ellipsis', user.account));
    const remove = make('button', 'close-x', '×');
    remove.type = 'button';
    remove.tabIndex = -1;
    remove.title = '删除账号记录';
    remove.setAttribute('aria-label', `删除账号记录 ${user.account}`);

    option.append(picture, who, remove);
    option.addEventListener('click', (event) => {
      if (event.target.closest('.close-x')) forgetUser(user.account);
      else chooseUser(user);
    });
    loginView.list.append(option);
  }
  loginView.toggle.hidden = rememberedUsers.length === 0;
  if (rememberedUsers.length === 0) closeList();
}

function openList() {
  if (rememberedUsers.length === 0 || loggingIn) return;
  loginView.list.hidden = false;
  loginView.account.setAttribute('aria-expanded', 'true');
}

function closeList() {
  loginView.list.hidden = true;
  loginView.account.setAttribute('aria-expanded', 'false');
}

function chooseUser(user) {
  loginView.account.value = user.account;
  const kept = user.remember !== '0' && user.password !== '';
  loginView.password.value = kept ? user.password : '';
  loginView.remember.checked = kept;
  passwordFilledFor = kept ? user.account : '';
  showPhoto(user.account);
  showStatus('');
  closeList();
  loginView.password.focus();
}

function forgetUser(account) {
  callNative('CB_DeleteUserInfo', account);
  rememberedUsers = rememberedUsers.filter((u) => u.account !== account);
  renderList();
  if (loginView.account.value.trim() === account) {
    loginView.account.value = '';
    loginView.password.value = '';
    loginView.remember.checked = false;
    passwordFilledFor = '';
    showPhoto('');
  }
}

// ---- Login ----

function submitLogin() {
  if (loggingIn) return;
  const account = loginView.account.value.trim();
  const password = loginView.password.value;
  if (!account) {
    showStatus('请输入账号', true);
    loginView.account.focus();
    return;
  }
  if (!password) {
    showStatus('请输入密码', true);
    loginView.password.focus();
    return;
  }
  pendingLogin = { account, password, remember: loginView.remember.checked };
  showStatus('');
  callNative('CB_RepeatLoginCheck', account);
}

function failLogin(message) {
  callNative('CB_StopLogining');
  setLoggingIn(false);
  showStatus(message, true);
}

async function requestLogin({ account, password, remember }) {
  if (!serverBase) {
    failLogin('无法连接服务器，请检查网络');
    return;
  }
  // A server that never answers would otherwise leave the window logging in for minutes.
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), LOGIN_TIMEOUT_MS);
  let response;
  let answer = null;
  try {
    response = await fetch(`${serverBase}/chat/api/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ account, password }).toString(),
      credentials: 'omit',
      cache: 'no-store',
      signal: abort.signal,
    });
    try {
      answer = await response.json();
    } catch (e) {
      answer = null;
    }
  } catch (e) {
    failLogin('无法连接服务器，请检查网络');
    return;
  } finally {
    clearTimeout(timer);
  }

  if (response.ok) {
    if (!answer || typeof answer !== 'object' || !answer.sessionId) {
      failLogin('服务器的回答无法识别，请稍后再试');
      return;
    }
    showStatus('登录成功');
    callNative('CB_UserLogin', asText(answer.msgSound), asText(answer.msgPopup), asText(answer.visitSound),
      asText(answer.visitPopup), asText(answer.memberNumber), '', asText(answer.logo), asText(answer.nickname),
      asText(answer.sessionId), asText(answer.account) || account, password, remember ? '1' : '0');
    return;
  }
  const said = answer && typeof answer.error === 'string' ? answer.error.trim() : '';
  failLogin(said || (response.status === 401 ? '账号或密码错误' : `登录失败（${response.status}），请稍后再试`));
}

// ---- Called by the native side ----

function initCookieList(users, autorun, photos, handoff, version, updateMark) {
  rememberedUsers = parseUsers(users);
  userPhotos = asText(photos).split('?').filter(Boolean);
  loginView.autorun.hidden = asText(autorun) !== '1';
  const versionText = asText(version).trim();
  loginView.version.textContent = versionText && !/^v/i.test(versionText) ? `v${versionText}` : versionText;
  loginView.update.hidden = asText(updateMark) !== '1';
  renderList();

  const myUid = asText(handoff).split('&')[0].trim();
  const wanted = myUid || (rememberedUsers[0] && rememberedUsers[0].account) || '';
  const user = rememberedUsers.find((u) => u.account === wanted);
  if (user) {
    chooseUser(user);
  } else if (wanted) {
    loginView.account.value = wanted;
    loginView.password.value = '';
    passwordFilledFor = '';
    showPhoto(wanted);
    loginView.password.focus();
  }
}

// The native side found the account free: log in.
function loginFun() {
  if (loggingIn) return;
  const login = pendingLogin || {
    account: loginView.account.value.trim(),
    password: loginView.password.value,
    remember: loginView.remember.checked,
  };
  pendingLogin = null;
  if (!login.account || !login.password) return;
  setLoggingIn(true);
  showStatus('');
  callNative('CB_Logining');
  requestLogin(login);
}

// The account is already in use by another copy of the client on this computer.
function repeatLoginTip(account) {
  pendingLogin = null;
  showStatus('该账号已在本机登录', true);
}

// ---- Wiring ----

loginView.form.addEventListener('submit', (event) => {
  event.preventDefault();
  submitLogin();
});

loginView.account.addEventListener('input', () => {
  const account = loginView.account.value.trim();
  // A remembered password belongs to its own account only.
  if (passwordFilledFor && account !== passwordFilledFor) {
    loginView.password.value = '';
    loginView.remember.checked = false;
    passwordFilledFor = '';
  }
  showPhoto(account);
  showStatus('');
});

loginView.password.addEventListener('input', () => {
  passwordFilledFor = '';
  showStatus('');
});

loginView.toggle.addEventListener('click', () => {
  if (loginView.list.hidden) openList();
  else closeList();
});

loginView.account.addEventListener('keydown', (event) => {
  if (event.key === 'ArrowDown' && rememberedUsers.length) {
    event.preventDefault();
    openList();
    loginView.list.firstElementChild.focus();
  }
});

loginView.list.addEventListener('keydown', (event) => {
  const option = event.target.closest('.combo-option');
  if (!option) return;
  if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    event.preventDefault();
    const next = event.key === 'ArrowDown' ? option.nextElementSibling : option.previousElementSibling;
    if (next) next.focus();
    else if (event.key === 'ArrowUp') loginView.account.focus();
  } else if (event.key === 'Enter') {
    event.preventDefault();
    const user = rememberedUsers.find((u) => u.account === option.dataset.account);
    if (user) chooseUser(user);
  } else if (event.key === 'Delete') {
    event.preventDefault();
    forgetUser(option.dataset.account);
    loginView.account.focus();
  }
});

document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && !loginView.list.hidden) {
    closeList();
    loginView.account.focus();
  }
});

document.addEventListener('mousedown', (event) => {
  if (!event.target.closest('.combo')) closeList();
});

loginView.update.addEventListener('click', () => callNative('CB_Update'));

loginView.account.focus();
