// The client's local pages (res/*.html) in a real Chromium, opened by file: address as the client
// opens them, with window.external replaced by a recorder of the native callbacks, a tiny login
// service on loopback, and the page functions called the way the native side calls them.
'use strict';

const { describe, test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

const RES = path.resolve(__dirname, '..', '..', 'res');
const CHROMIUM = process.env.QUENTA_CHROMIUM || '/usr/bin/chromium';
// Set to a folder to get screenshots of the pages for a look by eye.
const SHOTS = process.env.QUENTA_PAGE_SHOTS || '';

const CALLBACKS = ['CB_AltUserInfo', 'CB_Close', 'CB_ViewMsg', 'CB_UserLogin', 'CB_SendMessage', 'CB_ResizeMdlg',
  'CB_DeleteUserInfo', 'CB_RepeatLoginCheck', 'CB_ReLogin', 'CB_Logining', 'CB_StopLogining', 'CB_Update',
  'CB_HideTip', 'CB_MouseDown', 'CB_MouseUp', 'CB_MouseMove', 'CB_CutPic', 'CB_CutPicAct', 'CB_CutSet',
  'CB_Visitor', 'CB_ImgView', 'CB_CutPicDraw', 'CB_CommonAct'];

// A text that runs script wherever it is inserted as HTML.
const HOSTILE = `'"</script><img src=x onerror=alert(1)>`;
const enc = encodeURIComponent;

let browser;
let tempFolder;
const problems = [];

// The stand-in for the native side: every callback records its name and arguments.
function installRecorder(names) {
  const calls = [];
  const external = {};
  for (const name of names) {
    external[name] = (...args) => {
      calls.push([name, ...args]);
      return true;
    };
  }
  Object.defineProperty(window, 'external', { value: Object.freeze(external), configurable: true });
  Object.defineProperty(window, '__calls', { value: calls });
}

function pageAddress(file, query) {
  const url = pathToFileURL(path.join(RES, file));
  for (const [k, v] of Object.entries(query || {})) url.searchParams.set(k, v);
  return url.href;
}

// A page of res/ in its own context, with script errors, dialogs and missing files of res/
// collected as problems that fail the test.
async function openPage(file, { width, height, query, recorder = true } = {}) {
  const page = await browser.newPage({ viewport: { width: width || 800, height: height || 600 } });
  page.requests = [];
  page.on('request', (r) => page.requests.push(r.url()));
  page.on('pageerror', (e) => problems.push(`script error in ${file}: ${e.message}`));
  page.on('dialog', (d) => {
    problems.push(`dialog in ${file}: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  page.on('requestfailed', (r) => {
    if (r.url().startsWith(pathToFileURL(RES).href)) problems.push(`missing file of ${file}: ${r.url()}`);
  });
  if (recorder) await page.addInitScript(installRecorder, CALLBACKS);
  await page.goto(pageAddress(file, query));
  return page;
}

// Calls a page function as the native side does: by name, with JavaScript string literals.
function callPage(page, name, ...args) {
  return page.evaluate(`${name}(${args.map((a) => JSON.stringify(String(a))).join(', ')})`);
}

// The callbacks recorded since the last look, taken out of the record.
function takeCalls(page) {
  return page.evaluate(() => window.__calls.splice(0));
}

async function until(condition, what) {
  const deadline = Date.now() + 10000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`still waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function waitForCall(page, name) {
  await page.waitForFunction((n) => window.__calls.some((c) => c[0] === n), name);
}

const texts = (page, selector) => page.locator(selector).allTextContents();

// Whether the page's content stays inside its window: the windows have no scroll bars.
function overflow(page) {
  return page.evaluate(() => ({
    width: document.documentElement.scrollWidth - window.innerWidth,
    height: document.documentElement.scrollHeight - window.innerHeight,
  }));
}

// The height the content of a popup takes by itself, whatever the window's height.
function naturalHeight(page) {
  return page.evaluate(() => Array.from(document.querySelector('.popup').children)
    .reduce((sum, part) => sum + part.getBoundingClientRect().height, 0));
}

async function shot(page, name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, `${name}.png`) });
}

// No picture of res/ holds script or markup, so any img whose address is "x" came from a text
// inserted as HTML.
function injectedImages(page) {
  return page.locator('img[src="x"]').count();
}

// A small login service on loopback: answers as the real one does, and can hold its answers so a
// test sees the page while it waits.
async function startLoginService(accounts) {
  const service = { requests: [], held: [], holding: false };
  const picture = fs.readFileSync(path.join(RES, 'img', 'avatar.png'));
  const answer = (req, res, body) => {
    const headers = { 'Content-Type': 'application/json; charset=utf-8' };
    if (req.headers.origin === 'null') {
      headers['Access-Control-Allow-Origin'] = 'null';
      headers.Vary = 'Origin';
    }
    const form = new URLSearchParams(body);
    const account = accounts[form.get('account')];
    if (account && account.password === form.get('password')) {
      res.writeHead(200, headers);
      res.end(JSON.stringify(account.answer));
    } else {
      res.writeHead(401, headers);
      res.end(JSON.stringify({ error: '账号或密码错误，还可尝试 4 次' }));
    }
  };
  service.server = http.createServer((req, res) => {
    if (req.url === '/picture.png') {
      res.writeHead(200, { 'Content-Type': 'image/png' });
      res.end(picture);
      return;
    }
    if (req.url === '/wide.svg') {
      res.writeHead(200, { 'Content-Type': 'image/svg+xml' });
      res.end('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#f0f"/></svg>');
      return;
    }
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      service.requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      if (service.holding) service.held.push(() => answer(req, res, body));
      else answer(req, res, body);
    });
  });
  await new Promise((resolve) => service.server.listen(0, '127.0.0.1', resolve));
  service.url = `http://127.0.0.1:${service.server.address().port}`;
  service.release = () => {
    service.holding = false;
    for (const send of service.held.splice(0)) send();
  };
  service.close = () => new Promise((resolve) => {
    service.server.closeAllConnections();
    service.server.close(resolve);
  });
  return service;
}

// A loopback address where nothing listens.
async function closedAddress() {
  const server = http.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return `http://127.0.0.1:${port}`;
}

before(async () => {
  tempFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'quenta-local-pages-'));
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-dev-shm-usage'],
  });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(tempFolder, { recursive: true, force: true });
});

afterEach(() => {
  assert.deepEqual(problems.splice(0), []);
});

describe('every page', () => {
  // Each page at its window size, with a few of its entry points run.
  const pages = [
    { file: 'quenta_azb_login.html', width: 441, height: 291, run: async (page) => {
      await callPage(page, 'initCookieList', `1001:pw:1:${enc('张伟')}`, '1', '', '', '1.0.1.2', '1');
      await page.locator('#account-toggle').click();
      await page.locator('.combo-option').first().click();
      await page.getByRole('button', { name: '登录', exact: true }).click();
      await callPage(page, 'repeatLoginTip', '1001');
      await callPage(page, 'loginFun');
      await page.getByText('无法连接服务器，请检查网络').waitFor();
    } },
    { file: 'xxhz.html', width: 202, height: 90, run: async (page) => {
      await callPage(page, 'addMessage', 'u1', enc('王芳'), '');
      await callPage(page, 'viewFirst');
      await page.getByRole('button', { name: '查看全部' }).click();
      await callPage(page, 'deleteContact', 'u1');
      await page.getByRole('button', { name: '忽略' }).click();
    } },
    { file: 'visitor.html', width: 243, height: 95, run: async (page) => {
      await callPage(page, 'addVisitor', 'v1||10.0.0.8||上海**');
      await page.locator('.popup-row').click();
      await page.getByRole('button', { name: '关闭' }).click();
    } },
    { file: 'quenta_tip.html', width: 402, height: 172, run: async (page) => {
      await callPage(page, 'setInfo', '张伟(1001)', '已经在其它终端登录，如果不是本人操作，建议修改密码!', '1', '');
      await page.getByRole('button', { name: '重新连接' }).click();
      await page.mouse.move(40, 12);
      await page.mouse.down();
      await page.mouse.move(50, 20);
      await page.mouse.up();
    } },
    { file: 'quenta_cutmenu.html', width: 300, height: 36, run: async (page) => {
      await page.getByRole('button', { name: '矩形' }).click();
      await page.getByRole('button', { name: '完成' }).click();
    } },
    { file: 'quenta_cutmenutool.html', width: 276, height: 38, run: async (page) => {
      await callPage(page, 'initDrawPath', '1');
      await page.getByRole('button', { name: '粗' }).click();
      await page.getByRole('button', { name: '红色' }).click();
    } },
    { file: 'imgview.html', width: 640, height: 480, run: async (page) => {
      await callPage(page, 'changeImg', pathToFileURL(path.join(RES, 'img', 'avatar.png')).href, '96', '96');
      await page.locator('#picture').waitFor();
      await callPage(page, 'turnleft');
      await callPage(page, 'turnright');
      await callPage(page, 'changeSize', '1.100000', '700', '500', '1920', '1080');
      await page.mouse.wheel(0, -100);
      await page.mouse.dblclick(100, 100);
    } },
    { file: 'imageviewmenu.html', width: 280, height: 50, run: async (page) => {
      await page.getByRole('button', { name: '放大' }).click();
    } },
  ];

  for (const { file, width, height, run } of pages) {
    test(`${file} loads only its own files, fits ${width}×${height} and works without window.external`, async () => {
      const page = await openPage(file, { width, height, recorder: false });
      try {
        assert.notEqual(await page.evaluate(() => typeof window.external?.CB_Close), 'function');
        await run(page);
        assert.deepEqual(await overflow(page), { width: 0, height: 0 });
        const foreign = page.requests.filter((u) => !u.startsWith(pathToFileURL(RES).href + '/'));
        assert.deepEqual(foreign, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('login window', () => {
  const NICKNAME = '张伟';
  const accounts = {
    1001: {
      password: 'pa:ss:word',
      answer: { msgSound: '1', msgPopup: '0', visitSound: '0', visitPopup: '1', memberNumber: 1001,
        logo: 'http://127.0.0.1/logo/1001.png', nickname: enc(NICKNAME), sessionId: '0123456789abcdef0123456789abcdef',
        account: '1001' },
    },
    1002: {
      password: 'li:na',
      answer: { msgSound: '0', msgPopup: '1', visitSound: '1', visitPopup: '0', memberNumber: '1002', logo: '',
        nickname: enc('李娜'), sessionId: 'fedcba9876543210fedcba9876543210', account: '1002' },
    },
  };
  const USERS = [`1001:pa:ss:word:1:${enc(NICKNAME)}`, `1002:old:0:${enc('李娜')}`, '1003:x:1:bad%E4name'].join('+');
  let service;
  let page;
  let photo;

  before(async () => {
    service = await startLoginService(accounts);
    photo = path.join(tempFolder, 'uphoto_1001.jpg');
    fs.copyFileSync(path.join(RES, 'img', 'avatar.png'), photo);
  });

  after(async () => {
    if (page) await page.close();
    await service.close();
  });

  async function freshLogin(server = service.url) {
    if (page) await page.close();
    page = await openPage('quenta_azb_login.html', { width: 441, height: 291, query: { server } });
    service.requests.length = 0;
    return page;
  }

  const fieldValues = () => page.evaluate(() => ({
    account: document.getElementById('account').value,
    password: document.getElementById('password').value,
    remember: document.getElementById('remember').checked,
  }));

  async function pick(account) {
    await page.locator('#account-toggle').click();
    await page.locator(`.combo-option[data-account="${account}"] .who`).click();
  }

  test('initCookieList lists the remembered accounts and preselects the first', async () => {
    await freshLogin();
    await callPage(page, 'initCookieList', USERS, '1', `${photo}?${path.join(tempFolder, 'uphoto_1003.jpg')}`, '',
      '1.0.1.2', '0');
    await page.locator('#account-toggle').click();
    const options = await page.locator('.combo-option').evaluateAll((list) => list.map((o) => [
      o.dataset.account, o.querySelector('.nickname').textContent, o.querySelector('.account').textContent]));
    assert.deepEqual(options, [['1001', NICKNAME, '1001'], ['1002', '李娜', '1002'], ['1003', 'bad%E4name', '1003']]);
    assert.deepEqual(await fieldValues(), { account: '1001', password: 'pa:ss:word', remember: true });
    const shown = await page.locator('#photo').evaluate((img) => ({ src: img.src, loaded: img.naturalWidth > 0 }));
    assert.deepEqual(shown, { src: pathToFileURL(photo).href, loaded: true });
    assert.match(await page.locator('#version').textContent(), /^v?1\.0\.1\.2$/);
    assert.equal(await page.locator('#update-link').isVisible(), false);
    assert.equal(await page.locator('#autorun-mark').isVisible(), true);
    await shot(page, 'login-list');
    await page.keyboard.press('Escape');
    await shot(page, 'login');
    assert.deepEqual(await takeCalls(page), []);
  });

  test('choosing an account fills its password only when the password is remembered', async () => {
    await freshLogin();
    await callPage(page, 'initCookieList', USERS, '0', photo, '', '1.0.1.2', '0');
    const cases = [
      { account: '1002', password: '', remember: false, photo: 'img/avatar.png' },
      { account: '1001', password: 'pa:ss:word', remember: true, photo: 'uphoto_1001.jpg' },
      { account: '1003', password: 'x', remember: true, photo: 'img/avatar.png' },
    ];
    for (const c of cases) {
      await pick(c.account);
      assert.deepEqual(await fieldValues(), { account: c.account, password: c.password, remember: c.remember }, c.account);
      assert.ok((await page.locator('#photo').getAttribute('src')).endsWith(c.photo), c.account);
    }
    // Another account typed over a chosen one must not take the chosen one's password along.
    await page.locator('#account').fill('1009');
    assert.deepEqual(await fieldValues(), { account: '1009', password: '', remember: false });
  });

  test('a hand-off preselects its account, and the update mark offers the update', async () => {
    await freshLogin();
    await callPage(page, 'initCookieList', USERS, '0', '', '1002&2001&k3y', '1.0.1.2', '1');
    assert.deepEqual(await fieldValues(), { account: '1002', password: '', remember: false });
    await page.getByRole('button', { name: '发现新版本，立即更新' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_Update']]);
  });

  test('× beside a remembered account forgets it', async () => {
    await freshLogin();
    await callPage(page, 'initCookieList', USERS, '0', '', '', '1.0.1.2', '0');
    await page.locator('#account-toggle').click();
    await page.getByRole('button', { name: '删除账号记录 1002' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_DeleteUserInfo', '1002']]);
    assert.deepEqual(await page.locator('.combo-option').evaluateAll((l) => l.map((o) => o.dataset.account)), ['1001', '1003']);
    // The shown account was another one, so the form keeps it.
    assert.deepEqual(await fieldValues(), { account: '1001', password: 'pa:ss:word', remember: true });
  });

  const logins = [
    { name: 'a remembered account', account: '1001', password: 'pa:ss:word', remember: '1',
      fill: () => pick('1001'), submit: () => page.getByRole('button', { name: '登录', exact: true }).click() },
    { name: 'a typed account without 记住密码, Enter in the password', account: '1002', password: 'li:na', remember: '0',
      fill: async () => {
        await page.locator('#account').fill('1002');
        await page.locator('#password').fill('li:na');
        await page.locator('#remember').uncheck();
      },
      submit: () => page.locator('#password').press('Enter') },
  ];
  for (const l of logins) {
    test(`logging in with ${l.name}: account check, then the request, then CB_UserLogin`, async () => {
      await freshLogin();
      await callPage(page, 'initCookieList', USERS, '0', '', '', '1.0.1.2', '0');
      await l.fill();
      await l.submit();
      assert.deepEqual(await takeCalls(page), [['CB_RepeatLoginCheck', l.account]]);
      assert.equal(service.requests.length, 0, 'nothing is sent before the native side agrees');

      service.holding = true;
      await callPage(page, 'loginFun');
      await page.waitForFunction(() => document.body.classList.contains('logging-in'));
      assert.equal(await page.locator('#login-button').isDisabled(), true);
      assert.deepEqual(await takeCalls(page), [['CB_Logining']]);
      await shot(page, `login-busy-${l.account}`);
      await until(() => service.requests.length > 0, 'the login request');
      const [request] = service.requests;
      assert.equal(request.method, 'POST');
      assert.equal(request.url, '/chat/api/login');
      assert.match(request.headers['content-type'], /^application\/x-www-form-urlencoded/);
      assert.equal(request.headers.origin, 'null');
      assert.deepEqual(Object.fromEntries(new URLSearchParams(request.body)), { account: l.account, password: l.password });

      service.release();
      await waitForCall(page, 'CB_UserLogin');
      const a = accounts[l.account].answer;
      assert.deepEqual(await takeCalls(page), [['CB_UserLogin', a.msgSound, a.msgPopup, a.visitSound, a.visitPopup,
        String(a.memberNumber), '', a.logo, a.nickname, a.sessionId, l.account, l.password, l.remember]]);
    });
  }

  const failures = [
    { name: 'a refused password shows the service\'s words', server: () => service.url,
      password: 'wrong', message: '账号或密码错误，还可尝试 4 次' },
    { name: 'an unreachable service asks to check the network', server: closedAddress,
      password: 'pa:ss:word', message: '无法连接服务器，请检查网络' },
  ];
  for (const f of failures) {
    test(`${f.name} and stops logging in`, async () => {
      await freshLogin(await f.server());
      await page.locator('#account').fill('1001');
      await page.locator('#password').fill(f.password);
      await page.locator('#password').press('Enter');
      await callPage(page, 'loginFun');
      await waitForCall(page, 'CB_StopLogining');
      assert.deepEqual(await takeCalls(page), [['CB_RepeatLoginCheck', '1001'], ['CB_Logining'], ['CB_StopLogining']]);
      assert.equal(await page.locator('#status').textContent(), f.message);
      assert.equal(await page.locator('#login-button').isEnabled(), true);
    });
  }

  test('an account in use on this computer is reported and nothing is sent', async () => {
    await freshLogin();
    await page.locator('#account').fill('1001');
    await page.locator('#password').fill('pa:ss:word');
    await page.getByRole('button', { name: '登录', exact: true }).click();
    await callPage(page, 'repeatLoginTip', '1001');
    assert.equal(await page.locator('#status').textContent(), '该账号已在本机登录');
    assert.deepEqual(await takeCalls(page), [['CB_RepeatLoginCheck', '1001']]);
    assert.equal(service.requests.length, 0);
  });

  test('a missing account or password asks for it instead of logging in', async () => {
    await freshLogin();
    for (const [account, password, message] of [['', 'pw', '请输入账号'], ['1001', '', '请输入密码'], ['   ', 'pw', '请输入账号']]) {
      await page.locator('#account').fill(account);
      await page.locator('#password').fill(password);
      await page.getByRole('button', { name: '登录', exact: true }).click();
      assert.equal(await page.locator('#status').textContent(), message, JSON.stringify([account, password]));
    }
    assert.deepEqual(await takeCalls(page), []);
  });

  test('a hostile nickname and photo path show as text and run nothing', async () => {
    await freshLogin();
    await callPage(page, 'initCookieList', `1001:pw:1:${enc(HOSTILE)}+${HOSTILE}:pw:1:${HOSTILE}`, '1',
      'javascript:alert(1)//uphoto_1001.jpg', '1001&x&y', HOSTILE, '0');
    await page.locator('#account-toggle').click();
    assert.deepEqual(await texts(page, '.combo-option .nickname'), [HOSTILE, HOSTILE]);
    assert.deepEqual(await texts(page, '.combo-option .account'), ['1001', HOSTILE]);
    assert.equal(await page.locator('#version').textContent(), `v${HOSTILE}`);
    await page.waitForLoadState('networkidle');
    assert.equal(await injectedImages(page), 0);
    assert.ok((await page.locator('#photo').getAttribute('src')).endsWith('img/avatar.png'));
  });
});

describe('message box', () => {
  let page;
  let photo;
  before(async () => {
    photo = path.join(tempFolder, 'uico_u2.png');
    fs.copyFileSync(path.join(RES, 'img', 'avatar.png'), photo);
  });
  afterEach(async () => {
    if (page) await page.close();
    page = null;
  });

  const rows = () => page.locator('.popup-row').evaluateAll((list) => list.map((r) => [
    r.dataset.uid, r.querySelector('.name').textContent, r.querySelector('.badge').textContent]));

  test('one row per sender, a count for each, and the window grows once per new sender', async () => {
    page = await openPage('xxhz.html', { width: 202, height: 64 + 26 * 2 });
    assert.equal(await naturalHeight(page), 64);
    await callPage(page, 'addMessage', 'u1', enc('王芳'), '');
    await callPage(page, 'addMessage', 'u2', enc('赵磊'), photo);
    await callPage(page, 'addMessage', 'u1', enc('王芳'), '');
    assert.deepEqual(await rows(), [['u1', '王芳', '2'], ['u2', '赵磊', '1']]);
    assert.deepEqual(await takeCalls(page), [['CB_ResizeMdlg'], ['CB_ResizeMdlg']]);
    assert.equal(await naturalHeight(page), 64 + 26 * 2);
    assert.deepEqual(await overflow(page), { width: 0, height: 0 });
    assert.equal(await page.locator('.popup-row[data-uid="u2"] img').evaluate((i) => i.src), pathToFileURL(photo).href);
    await shot(page, 'xxhz');

    await page.getByText('赵磊').click();
    await callPage(page, 'viewFirst');
    await page.getByRole('button', { name: '查看全部' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_ViewMsg', 'u2', 'viewone'], ['CB_ViewMsg', 'u1', 'viewone'],
      ['CB_ViewMsg', 'u1', 'viewAll']]);

    await callPage(page, 'deleteContact', 'u1');
    assert.deepEqual(await rows(), [['u2', '赵磊', '1']]);
    await page.getByRole('button', { name: '查看全部' }).click();
    await page.getByRole('button', { name: '忽略' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_ViewMsg', 'u2', 'viewAll'], ['CB_ViewMsg', '', 'ignore']]);
    assert.deepEqual(await rows(), []);

    // A sender seen before the rows were cleared is a new row again.
    await callPage(page, 'addMessage', 'u1', enc('王芳'), '');
    assert.deepEqual(await rows(), [['u1', '王芳', '1']]);
    assert.deepEqual(await takeCalls(page), [['CB_ResizeMdlg']]);
  });

  for (const [how, name] of [['percent-encoded', enc(HOSTILE)], ['as it is', HOSTILE]]) {
    test(`a hostile sender name ${how} shows as text and runs nothing`, async () => {
      page = await openPage('xxhz.html', { width: 202, height: 90 });
      await callPage(page, 'addMessage', HOSTILE, name, 'javascript:alert(1)');
      assert.deepEqual(await rows(), [[HOSTILE, HOSTILE, '1']]);
      await page.waitForLoadState('networkidle');
      assert.equal(await injectedImages(page), 0);
      assert.equal(await page.locator('img').count(), 1);
      assert.ok((await page.locator('img').getAttribute('src')).endsWith('img/avatar.png'));
      await callPage(page, 'viewFirst');
      assert.deepEqual(await takeCalls(page), [['CB_ResizeMdlg'], ['CB_ViewMsg', HOSTILE, 'viewone']]);
    });
  }
});

describe('visitor popup', () => {
  let page;
  after(async () => page && page.close());

  const shown = () => page.locator('.popup-row').evaluateAll((list) => list.map((r) => [
    r.dataset.id, r.querySelector('.place').textContent, r.querySelector('.address').textContent]));

  test('addVisitor shows the current list, and a click opens that visitor', async () => {
    page = await openPage('visitor.html', { width: 243, height: 70 + 25 * 2 });
    await callPage(page, 'addVisitor', 'v1||http://shop.example.com/a||北京**v2||10.1.2.3||上海**');
    assert.deepEqual(await shown(), [['v1', '北京', 'http://shop.example.com/a'], ['v2', '上海', '10.1.2.3']]);
    assert.equal(await naturalHeight(page), 70 + 25 * 2);
    assert.deepEqual(await overflow(page), { width: 0, height: 0 });
    await shot(page, 'visitor');
    await page.getByText('上海').click();
    assert.deepEqual(await takeCalls(page), [['CB_Visitor', 'v2', 'viewone']]);

    // Each call carries the whole list, which replaces what is shown; three rows at most, the newest.
    await callPage(page, 'addVisitor', `v3||${HOSTILE}||广州**v4||10.0.0.4||深圳**v5||10.0.0.5||杭州**v6||10.0.0.6||${HOSTILE}**`);
    assert.deepEqual(await shown(), [['v4', '深圳', '10.0.0.4'], ['v5', '杭州', '10.0.0.5'], ['v6', HOSTILE, '10.0.0.6']]);
    assert.equal(await injectedImages(page), 0);
    await page.getByRole('button', { name: '关闭' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_Visitor', '', 'close']]);
  });
});

describe('tip window', () => {
  let page;
  after(async () => page && page.close());

  const NOTICE = '已经在其它终端登录，如果不是本人操作，建议修改密码!';
  const kinds = [
    { name: 'a session notice', args: ['张伟(1001)', NOTICE, '1', ''], lines: ['张伟(1001)', NOTICE],
      buttons: [['重新连接', ['CB_ReLogin']]] },
    { name: 'an update notice', args: ['', '', '2', 'v1.0.2.0'], lines: ['发现新版本 v1.0.2.0'],
      buttons: [['立即更新', ['CB_Update']], ['以后再说', ['CB_HideTip']]] },
    { name: 'a plain message', args: ['', `网络已恢复${HOSTILE}`, '3', ''], lines: [`网络已恢复${HOSTILE}`],
      buttons: [['确定', ['CB_HideTip']]] },
  ];

  before(async () => {
    page = await openPage('quenta_tip.html', { width: 402, height: 172 });
  });

  // One page for all kinds, so each setInfo also has to replace what the one before showed.
  for (const k of kinds) {
    test(`setInfo shows ${k.name} with its buttons`, async () => {
      await callPage(page, 'setInfo', ...k.args);
      assert.deepEqual(await texts(page, '#text > div'), k.lines);
      assert.deepEqual(await texts(page, '#buttons button'), k.buttons.map(([label]) => label));
      assert.deepEqual(await overflow(page), { width: 0, height: 0 });
      await shot(page, `tip-${k.args[2]}`);
      for (const [label, call] of k.buttons) {
        await page.getByRole('button', { name: label }).click();
        assert.deepEqual(await takeCalls(page), [call], label);
      }
      await page.getByRole('button', { name: '关闭' }).click();
      assert.deepEqual(await takeCalls(page), [['CB_HideTip']]);
      assert.equal(await injectedImages(page), 0);
    });
  }

  test('the title bar drags the window; moves without the button held do not', async () => {
    await page.mouse.move(60, 12);
    await page.mouse.down();
    await page.mouse.move(90, 20);
    await page.mouse.up();
    await page.mouse.move(120, 25);
    await page.mouse.move(200, 90);
    await page.mouse.down();
    await page.mouse.move(210, 95);
    await page.mouse.up();
    assert.deepEqual(await takeCalls(page), [['CB_MouseDown', '60', '12', 'tip'], ['CB_MouseMove', '90', '20', 'tip'],
      ['CB_MouseUp', '']]);
  });
});

describe('screenshot toolbar', () => {
  let page;
  before(async () => {
    page = await openPage('quenta_cutmenu.html', { width: 300, height: 36 });
  });
  after(async () => page && page.close());

  const tools = [['矩形', '1'], ['椭圆', '2'], ['画笔', '3'], ['箭头', '4'], ['文字', '5']];
  test('each tool sets the default pen for itself, shows the pen bar and is marked', async () => {
    for (const [label, tool] of tools) {
      await page.getByRole('button', { name: label }).click();
      assert.deepEqual(await takeCalls(page), [['CB_CutPicDraw', '2', '255,0,0', tool], ['CB_CutPicDraw', '0', '', '12']]);
      const pressed = await page.locator('[aria-pressed="true"]').evaluateAll((l) => l.map((b) => b.title));
      assert.deepEqual(pressed, [label]);
    }
    await shot(page, 'cutmenu');
  });

  test('undo, cancel and done', async () => {
    for (const [label, act] of [['撤销', 'undo'], ['取消', 'quit'], ['完成', 'ok']]) {
      await page.getByRole('button', { name: label }).click();
      assert.deepEqual(await takeCalls(page), [['CB_CutPicAct', act]], label);
    }
  });
});

describe('pen bar', () => {
  let page;
  after(async () => page && page.close());

  const visibleWidths = () => page.locator('[data-width]:visible').evaluateAll((l) => l.map((b) => b.dataset.width));

  test('initDrawPath switches between widths and colours and colours only; choices set the pen', async () => {
    page = await openPage('quenta_cutmenutool.html', { width: 276, height: 38 });
    await callPage(page, 'initDrawPath', '1');
    assert.deepEqual(await visibleWidths(), ['1', '3', '5']);
    assert.equal(await page.locator('.swatch').count(), 8);
    assert.equal(await page.locator('#font-look').isVisible(), false);
    assert.deepEqual(await overflow(page), { width: 0, height: 0 });
    await page.getByRole('button', { name: '粗' }).click();
    await page.getByRole('button', { name: '蓝色' }).click();
    await page.getByRole('button', { name: '细' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_CutPicDraw', '5', '255,0,0', '11'],
      ['CB_CutPicDraw', '5', '0,102,255', '11'], ['CB_CutPicDraw', '1', '0,102,255', '11']]);
    assert.deepEqual(await page.locator('[aria-pressed="true"]').evaluateAll((l) => l.map((b) => b.title)), ['细', '蓝色']);
    await shot(page, 'pen-bar');

    // The text tool's bar is narrower: colours only, and the tool starts again from its defaults.
    await page.setViewportSize({ width: 172, height: 38 });
    await callPage(page, 'initDrawPath', '5');
    assert.deepEqual(await visibleWidths(), []);
    assert.equal(await page.locator('#font-look').isVisible(), true);
    assert.deepEqual(await overflow(page), { width: 0, height: 0 });
    await page.getByRole('button', { name: '绿色' }).click();
    assert.deepEqual(await takeCalls(page), [['CB_CutPicDraw', '2', '0,170,68', '11']]);
    await shot(page, 'pen-bar-text');

    await page.setViewportSize({ width: 276, height: 38 });
    await callPage(page, 'initDrawPath', '3');
    assert.deepEqual(await visibleWidths(), ['1', '3', '5']);
  });
});

describe('image viewer', () => {
  let service;
  let page;
  before(async () => {
    service = await startLoginService({});
    page = await openPage('imgview.html', { width: 800, height: 600 });
  });
  after(async () => {
    if (page) await page.close();
    await service.close();
  });

  const box = () => page.locator('#picture').evaluate((img) => {
    const r = img.getBoundingClientRect();
    return { w: Math.round(r.width), h: Math.round(r.height), x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
  });

  test('changeImg shows the picture at its own size, fitted into the given window size and centred; turns and scaling follow', async () => {
    // A 200 x 100 picture; changeImg gives the size of the window it is shown in.
    const address = `${service.url}/wide.svg`;
    await callPage(page, 'changeImg', address, '800', '600');
    await page.locator('#picture').waitFor();
    assert.equal(await page.locator('#picture').evaluate((i) => i.naturalWidth > 0 && i.src), address);
    const steps = [
      [null, { w: 200, h: 100 }],
      [['turnright'], { w: 100, h: 200 }],
      [['turnleft'], { w: 200, h: 100 }],
      [['turnleft'], { w: 100, h: 200 }],
      [['changeSize', '2.000000', '400', '800', '1920', '1080'], { w: 200, h: 400 }],
      [['changeSize', '0.500000', '200', '400', '1920', '1080'], { w: 100, h: 200 }],
      // A window smaller than the picture: shrunk to fit it, turns and scale start again; the size
      // given counts, not the window's size now (the viewer's window may still be hidden).
      [['changeImg', address, '100', '300'], { w: 100, h: 50 }],
    ];
    for (const [call, size] of steps) {
      if (call) await callPage(page, ...call);
      if (call && call[0] === 'changeImg') await page.locator('#picture').waitFor();
      assert.deepEqual(await box(), { ...size, x: 400, y: 300 }, JSON.stringify(call));
    }
    await shot(page, 'imgview');
  });

  test('only http(s) and file pictures are shown', async () => {
    for (const address of ['javascript:alert(1)', `data:text/html,${HOSTILE}`, HOSTILE]) {
      await callPage(page, 'changeImg', address, '10', '10');
      assert.equal(await page.locator('#picture').isVisible(), false, address);
      assert.equal(await page.locator('#picture').getAttribute('src'), null, address);
    }
    assert.equal(await injectedImages(page), 0);
  });

  test('drag, the menu zone, double-click and Esc go to the native side; the wheel is left to the window', async () => {
    // The pointer leaving the window: a mouseout with nowhere to go inside the page.
    const leave = () => page.evaluate(() =>
      document.body.dispatchEvent(new MouseEvent('mouseout', { bubbles: true, relatedTarget: null })));
    const viewerCalls = async () => (await takeCalls(page)).filter((c) => c[0] === 'CB_ImgView').map((c) => c[2]);
    await takeCalls(page);
    await page.mouse.move(300, 200);
    await page.mouse.wheel(0, -120);
    await page.mouse.wheel(0, 120);
    await page.mouse.down();
    await page.mouse.move(330, 190);
    await page.mouse.up();
    await page.mouse.move(300, 560);
    await page.mouse.move(310, 590);
    assert.deepEqual(await takeCalls(page), [['CB_MouseDown', '0', '0', 'imgdlg'], ['CB_MouseMove', '30', '-10', 'imgdlg'],
      ['CB_MouseUp', ''], ['CB_ImgView', '', 'showmenu']]);
    const steps = [
      ['up out of the bottom zone', () => page.mouse.move(300, 300), ['hidemenu']],
      ['into the zone where the menu hangs', () => page.mouse.move(400, 560), ['showmenu']],
      // The 280 x 50 menu window covers the middle of the zone: the pointer went onto it.
      ['out of the window onto the menu', leave, []],
      ['back in, beside the menu', () => page.mouse.move(100, 570), []],
      ['out of the window beside the menu', leave, ['hidemenu']],
      ['a double-click', () => page.mouse.dblclick(300, 200), ['close']],
      ['Esc with the menu up', async () => {
        await page.mouse.move(300, 560);
        await page.keyboard.press('Escape');
      }, ['showmenu', 'hidemenu', 'close']],
    ];
    for (const [what, act, expected] of steps) {
      await act();
      assert.deepEqual(await viewerCalls(), expected, what);
    }
  });
});

describe('image viewer menu', () => {
  test('each button names its action', async () => {
    const page = await openPage('imageviewmenu.html', { width: 280, height: 50 });
    try {
      for (const [label, act] of [['放大', 'changebig'], ['缩小', 'changesmall'], ['左转', 'turnleft'], ['右转', 'turnright'],
        ['关闭', 'close']]) {
        await page.getByRole('button', { name: label }).click();
        // Closing the viewer puts its menu away too.
        const expected = act === 'close' ? [['CB_ImgView', '', 'hidemenu'], ['CB_ImgView', '', act]] : [['CB_ImgView', '', act]];
        assert.deepEqual(await takeCalls(page), expected, label);
      }
      await shot(page, 'imageviewmenu');
    } finally {
      await page.close();
    }
  });
});
