// The service's web pages in a real Chromium against the real quenta-service: people logging in
// and chatting from browsers, visitors, the login address across origins, and the page as the
// desktop client sees it (window.external replaced by a recorder).
'use strict';

const { describe, test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Service, launchBrowser, readSeedAccounts, solidPng, tempDir, freePort } = require('./harness');

const LIMIT_MS = 180000; // per group: a page that never answers fails the run instead of hanging it
const service = new Service();
const browsers = [];
const pageProblems = [];
let A; // the first demo account, in its own browser
let B; // the second, in another browser
let C; // the account the client-side tests log in with

// Script errors and alert() calls in any page fail the test that caused them.
function watch(page) {
  page.on('pageerror', (e) => pageProblems.push(`script error in ${page.url()}: ${e.message}`));
  page.on('dialog', (d) => {
    pageProblems.push(`dialog in ${page.url()}: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  return page;
}

async function newBrowser() {
  const b = await launchBrowser();
  browsers.push(b);
  return b;
}

async function loginInBrowser(context, who) {
  const page = watch(await context.newPage());
  await page.goto(service.url('/'));
  await page.fill('#account', who.account);
  await page.fill('#password', who.password);
  await page.click('#login-btn');
  await page.waitForURL(/\/chat\/win\/quentawin\.html\?SS_ID=[0-9a-f]{32}$/);
  const sid = new URL(page.url()).searchParams.get('SS_ID');
  const me = await service.getJson('/chat/api/me', { SS_ID: sid });
  await page.waitForSelector('#me .me-name');
  return { ...who, page, sid, me, member: String(me.memberNumber) };
}

const text = (page, selector) => page.locator(selector).textContent();

before(async () => {
  const accounts = readSeedAccounts(service.seed);
  A = accounts[0];
  B = accounts[1];
  // A third account keeps the client tests apart from the browser sessions; with two accounts
  // they run after the browser tests are done with B.
  C = accounts[2] || accounts[1];
  await service.start();
});

after(async () => {
  for (const b of browsers) await b.close();
  await service.stop();
});

afterEach(() => {
  assert.deepEqual(pageProblems.splice(0), []);
});

describe('web login page', { timeout: LIMIT_MS }, () => {
  let browser;
  let page;
  before(async () => {
    browser = await newBrowser();
    page = watch(await browser.context.newPage());
  });
  after(() => browser.close());

  test('a wrong password shows the service error and stays on the login page', async () => {
    await page.goto(service.url('/'));
    await page.fill('#account', A.account);
    await page.fill('#password', 'not-' + A.password);
    await page.click('#login-btn');
    await page.waitForFunction(() => document.getElementById('login-error').textContent !== '');
    assert.equal(await text(page, '#login-error'), '账号或密码错误');
    assert.equal(new URL(page.url()).pathname, '/');
    assert.equal(await page.locator('#login-btn').isEnabled(), true);
  });

  test('empty fields are refused without asking the service', async () => {
    await page.goto(service.url('/'));
    let asked = false;
    page.on('request', (r) => { if (r.url().includes('/chat/api/login')) asked = true; });
    await page.fill('#account', A.account);
    await page.click('#login-btn');
    await page.waitForFunction(() => document.getElementById('login-error').textContent !== '');
    assert.equal(await text(page, '#login-error'), '请输入账号和密码');
    assert.equal(asked, false);
  });

  test('an unreachable service gives a clear error', async () => {
    await page.goto(service.url('/'));
    await page.route('**/chat/api/login', (route) => route.abort('connectionrefused'));
    await page.fill('#account', A.account);
    await page.fill('#password', A.password);
    await page.click('#login-btn');
    await page.waitForFunction(() => document.getElementById('login-error').textContent !== '');
    assert.match(await text(page, '#login-error'), /无法连接服务器/);
    await page.unroute('**/chat/api/login');
  });
});

describe('two people chatting from browsers', { timeout: LIMIT_MS }, () => {
  const first = '你好！下午三点开会';
  const second = `记得带季度报告 ${Date.now()}`;
  const answer = '好的，收到 👍 准时到';

  test('both log in on / and see each other in the contact list', async () => {
    A = await loginInBrowser((await newBrowser()).context, A);
    B = await loginInBrowser((await newBrowser()).context, B);
    for (const [who, other] of [[A, B], [B, A]]) {
      assert.equal(await text(who.page, '#me .me-name'), who.me.nickname || who.me.account);
      const row = who.page.locator(`#contact-list li[data-id="${other.member}"]`);
      await row.waitFor();
      assert.equal(await row.locator('.row-name').textContent(), other.me.nickname || other.me.account);
      assert.equal(await who.page.locator(`#contact-list li[data-id="${who.member}"]`).count(), 0, 'own account is no contact');
    }
  });

  test('Shift+Enter makes a new line, Enter sends', async () => {
    await A.page.click(`#contact-list li[data-id="${B.member}"]`);
    await A.page.waitForFunction((name) => document.querySelector('#conv-head .conv-name')?.textContent === name,
      B.me.nickname || B.me.account);
    await A.page.fill('#composer-text', first);
    await A.page.press('#composer-text', 'Shift+Enter');
    await A.page.keyboard.type(second);
    assert.equal(await A.page.inputValue('#composer-text'), `${first}\n${second}`);
    assert.equal(await A.page.locator('#messages li.msg').count(), 0, 'Shift+Enter sent the message');

    await A.page.press('#composer-text', 'Enter');
    const own = A.page.locator('#messages li.msg.own .bubble');
    await own.waitFor();
    assert.equal(await own.textContent(), `${first}\n${second}`);
    assert.equal(await A.page.inputValue('#composer-text'), '');
  });

  test('the receiver gets an unread mark, then reads the message', async () => {
    const row = B.page.locator(`#contact-list li[data-id="${A.member}"]`);
    await row.locator('.badge').waitFor();
    assert.equal(await row.locator('.badge').textContent(), '1');
    assert.match(await row.locator('.row-preview').textContent(), new RegExp(second));
    assert.match(await B.page.title(), /^\(1\) /);

    await row.click();
    const got = B.page.locator('#messages li.msg.other .bubble');
    await got.waitFor();
    assert.equal(await got.textContent(), `${first}\n${second}`);
    await row.locator('.badge').waitFor({ state: 'detached' });
    const contacts = await service.getJson('/chat/api/contacts', { SS_ID: B.sid });
    assert.equal(String(contacts.find((c) => String(c.memberNumber) === A.member).unread), '0');
  });

  test('the answer appears for the first person without reloading, on the left', async () => {
    await B.page.fill('#composer-text', answer);
    await B.page.press('#composer-text', 'Enter');
    await B.page.locator('#messages li.msg.own .bubble', { hasText: answer }).waitFor();

    const got = A.page.locator('#messages li.msg.other .bubble');
    await got.waitFor();
    assert.equal(await got.textContent(), answer);
    const list = await A.page.locator('#messages').boundingBox();
    const mine = await A.page.locator('#messages li.msg.own .bubble').boundingBox();
    const theirs = await got.boundingBox();
    assert.ok(list.x + list.width - (mine.x + mine.width) < 80, 'own message is on the right');
    assert.ok(theirs.x - list.x < 80, 'the other\'s message is on the left');
    assert.ok(mine.x > theirs.x);
  });

  test('a picture sent from the browser arrives as a thumbnail that opens in a new tab', async () => {
    await B.page.setInputFiles('#picture-input', {
      name: 'plan.png', mimeType: 'image/png', buffer: solidPng(48, 32, [47, 107, 255]),
    });
    const thumb = A.page.locator('#messages li.msg.other img.thumb');
    await thumb.waitFor();
    const src = await thumb.getAttribute('src');
    assert.ok(src.startsWith(service.images + '/qv/'), src);
    await A.page.waitForFunction(() => {
      const img = document.querySelector('#messages li.msg.other img.thumb');
      return img.complete && img.naturalWidth === 48 && img.naturalHeight === 32;
    });
    const [tab] = await Promise.all([A.page.context().waitForEvent('page'), thumb.click()]);
    await tab.waitForLoadState();
    assert.equal(tab.url(), src);
    await tab.close();
  });

  test('while the service cannot be reached the page says so at once, until it answers again', async () => {
    const offline = A.page.locator('#offline');
    assert.equal(await offline.isVisible(), false);
    await A.page.route('**/chat/api/contacts?**', (route) => route.abort('connectionrefused'));
    try {
      await offline.waitFor();
      assert.match(await offline.textContent(), /连接已断开.*重试.*connection lost, retrying/);
    } finally {
      await A.page.unroute('**/chat/api/contacts?**');
    }
    await offline.waitFor({ state: 'hidden' });
  });

  test('a member profile page shows nickname and account', async () => {
    const page = watch(await A.page.context().newPage());
    await page.goto(service.url('/chat/member/profile.html', { id: B.member, SS_ID: A.sid }));
    await page.locator('#profile-card h1').waitFor();
    assert.equal(await text(page, '#profile-card h1'), B.me.nickname);
    assert.match(await text(page, '#profile-card .facts'), new RegExp(B.account.replace(/[.]/g, '\\.')));
    await page.close();
  });
});

describe('visitors', { timeout: LIMIT_MS }, () => {
  test('someone opening A\'s public page shows up in A\'s visitors list', async () => {
    const known = (await service.getJson('/chat/api/visitors', { SS_ID: A.sid })).map((v) => String(v.id));
    const visitor = await newBrowser();
    const page = watch(await visitor.context.newPage());
    await page.goto(service.url('/u/' + encodeURIComponent(A.account)));
    await page.locator('#user-card h1').waitFor();
    assert.equal(await text(page, '#user-card h1'), A.me.nickname);
    assert.match(await text(page, '#user-card'), new RegExp(A.account.replace(/[.]/g, '\\.')));

    const fresh = await A.page.waitForFunction((old) => [...document.querySelectorAll('#visitor-list li.visitor')]
      .map((li) => li.dataset.id).find((id) => !old.includes(id)), known);
    const id = await fresh.jsonValue();
    assert.equal(await text(A.page, '#tab-visitors .count'), '1', 'the new visitor is counted on the tab');
    await A.page.click('#tab-visitors');
    const row = A.page.locator(`#visitor-list li.visitor[data-id="${id}"]`);
    assert.equal(await row.locator('.row-name').textContent(), `访客 ${id}`);
    await row.click();
    assert.equal(await row.locator('.visitor-details').isVisible(), true);
    assert.equal(await text(A.page, '#tab-visitors .count'), '');
    await A.page.click('#tab-contacts');
    await visitor.close();
  });
});

describe('login address across origins', { timeout: LIMIT_MS }, () => {
  let browser;
  let page;
  before(async () => {
    browser = await newBrowser();
    page = watch(await browser.context.newPage());
  });
  after(() => browser.close());

  test('a local page (origin null) can log in', async () => {
    const dir = tempDir('quenta-null-origin-');
    try {
      const file = path.join(dir, 'login.html');
      fs.writeFileSync(file, `<!DOCTYPE html><meta charset="utf-8"><script>
        window.result = fetch(${JSON.stringify(service.url('/chat/api/login'))}, {
          method: 'POST',
          body: new URLSearchParams({ account: ${JSON.stringify(C.account)}, password: ${JSON.stringify(C.password)} }),
        }).then(async (r) => ({ status: r.status, body: await r.text() }), (e) => ({ error: String(e) }));
      </script>`);
      await page.goto(pathToFileURL(file).href);
      const result = await page.evaluate(() => window.result);
      assert.equal(result.error, undefined, result.error);
      assert.equal(result.status, 200);
      assert.match(JSON.parse(result.body).sessionId, /^[0-9a-f]{32}$/);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('a page of another web site cannot read the answer', async () => {
    const port = await freePort();
    const other = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><title>elsewhere</title>');
    });
    await new Promise((resolve) => other.listen(port, '127.0.0.1', resolve));
    try {
      await page.goto(`http://127.0.0.1:${port}/`);
      // A wrong password: the request still reaches the service, which must not end C's sessions.
      const result = await page.evaluate((url) => fetch(url, {
        method: 'POST', body: new URLSearchParams({ account: 'x', password: 'y' }),
      }).then((r) => ({ status: r.status }), (e) => ({ error: String(e) })), service.url('/chat/api/login'));
      assert.match(result.error || '', /TypeError/, JSON.stringify(result));

      const elsewhere = await fetch(service.url('/chat/api/login'), {
        method: 'POST', headers: { Origin: `http://127.0.0.1:${port}` }, body: new URLSearchParams({ account: 'x', password: 'y' }),
      });
      assert.equal(elsewhere.headers.get('access-control-allow-origin'), null);
      const local = await fetch(service.url('/chat/api/login'), {
        method: 'POST', headers: { Origin: 'null' }, body: new URLSearchParams({ account: 'x', password: 'y' }),
      });
      assert.equal(local.headers.get('access-control-allow-origin'), 'null');
      assert.match(local.headers.get('vary') || '', /Origin/i);
    } finally {
      other.closeAllConnections();
      await new Promise((resolve) => other.close(resolve));
    }
  });
});

describe('the main page inside the client', { timeout: LIMIT_MS }, () => {
  // A window.external shaped like the desktop client's (every argument arrives as text), which
  // records the calls instead of acting on them.
  function installClientStub() {
    const calls = [];
    const external = {};
    for (const name of ['CB_SendMessage', 'CB_ImgView', 'CB_CutSet', 'CB_CutPic', 'CB_AltUserInfo', 'CB_CommonAct', 'CB_Close']) {
      external[name] = (...args) => {
        calls.push([name, ...args.map((a) => (a === undefined || a === null ? '' : String(a)))]);
        return true;
      };
    }
    Object.defineProperty(window, 'external', { value: Object.freeze(external) });
    window.clientCalls = calls;
  }

  let client; // { context, page, sid, me, member }
  const calls = (name) => client.page.evaluate((n) => window.clientCalls.filter((c) => c[0] === n), name);
  const forget = () => client.page.evaluate(() => { window.clientCalls.length = 0; });

  // Client ticks, 300 ms apart as the client's timer, until the page asks the service; resolves with
  // the text handed to CB_SendMessage.
  async function sync(...args) {
    await forget();
    await client.page.evaluate((tickArgs) => new Promise((resolve) => {
      const tick = () => {
        if (window.clientCalls.some((c) => c[0] === 'CB_SendMessage')) return resolve();
        window.ex_syncdata(...tickArgs);
        setTimeout(tick, 300);
      };
      tick();
    }), args.length ? args : ['', '1', '1', '0', '0']);
    return (await calls('CB_SendMessage'))[0][1];
  }

  // Syncs until a system notice comes: its id, or null after `tries` answers without one.
  async function nextNotice(tries) {
    for (let i = 0; i < tries; i++) {
      const answer = await sync();
      if (/(^|&)uid=2147483647(&|$)/.test(answer)) return /(^|&)mid=(\d+)/.exec(answer)[2];
    }
    return null;
  }

  // The read-message page in the client's notice popup, which is hidden while the page loads; the
  // test says when the client shows and hides it, through what document.visibilityState tells.
  async function noticePopup() {
    const popup = watch(await client.context.newPage());
    await popup.addInitScript(installClientStub);
    await popup.addInitScript(() => {
      let state = 'hidden';
      Object.defineProperty(document, 'visibilityState', { get: () => state, configurable: true });
      window.setVisibility = (next) => {
        state = next;
        document.dispatchEvent(new Event('visibilitychange'));
      };
    });
    return popup;
  }

  async function showNotice(popup, mid, expected) {
    await popup.goto(service.url('/member/quenta_readmsg.php', { id: mid, SS_ID: client.sid }));
    await popup.waitForFunction((t) => document.getElementById('notice-text').textContent === t, expected);
    await popup.evaluate(() => window.setVisibility('visible'));
  }

  const noticeClosed = (popup) => popup.waitForResponse((r) => r.url().includes('/chat/api/notice/close'))
    .then((r) => r.json());

  // The client's timer, for waits that need the page to keep refreshing.
  async function whileTicking(page, work) {
    await page.evaluate(() => { window.testTicker = setInterval(() => window.ex_syncdata('', '1', '1', '0', '0'), 300); });
    try {
      return await work();
    } finally {
      await page.evaluate(() => clearInterval(window.testTicker));
    }
  }

  async function openClientPage() {
    const page = watch(await client.context.newPage());
    await page.addInitScript(installClientStub);
    await page.goto(service.url('/chat/win/quentawin.html', { SS_ID: client.sid }));
    await page.locator('#me .me-name').waitFor();
    await page.locator(`#contact-list li[data-id="${A.member}"]`).waitFor();
    return page;
  }

  before(async () => {
    const login = await service.login(C.account, C.password);
    const me = await service.getJson('/chat/api/me', { SS_ID: login.sessionId });
    client = { context: (await newBrowser()).context, sid: login.sessionId, me, member: String(me.memberNumber) };
    client.page = await openClientPage();
  });

  test('the functions the client calls exist', async () => {
    const kinds = await client.page.evaluate(() => [typeof window.ex_syncdata, typeof window.ex_switchtab, typeof window.ex_sendcutimg]);
    assert.deepEqual(kinds, ['function', 'function', 'function']);
    assert.equal(await client.page.locator('#cut-btn').isVisible(), true, 'screenshot button inside the client');
    assert.equal(await client.page.locator('#logout-btn').isVisible(), false, 'the client has its own exit');
  });

  test('ex_syncdata hands the service answer to CB_SendMessage with the open contact', async () => {
    const idle = await sync();
    assert.match(idle, /(^|&)ie_islogin=1(&|$)/);
    assert.match(idle, new RegExp(`(^|&)ie_myuid=${client.member}(&|$)`));
    assert.match(idle, /(^|&)ie_uidnow=0(&|$)/);

    await client.page.evaluate((id) => window.ex_switchtab(id), A.member);
    await client.page.waitForFunction((name) => document.querySelector('#conv-head .conv-name')?.textContent === name,
      A.me.nickname || A.me.account);
    const open = await sync();
    assert.match(open, new RegExp(`(^|&)ie_uidnow=${A.member}(&|$)`));
  });

  // A web view keeps something for every address a page has fetched; the idle time changes on every
  // tick, so it must not become part of the address.
  test('every tick posts its values to one and the same address', async () => {
    const asked = [];
    const record = (r) => { if (r.url().includes('/chat/api/sync')) asked.push(r); };
    client.page.on('request', record);
    try {
      for (const idle of ['100', '400']) await sync('7', '0', '1', '0', idle);
    } finally {
      client.page.off('request', record);
    }
    assert.equal(asked.length, 2);
    assert.deepEqual(asked.map((r) => r.method()), ['POST', 'POST']);
    assert.equal(asked[0].url(), asked[1].url());
    assert.doesNotMatch(asked[0].url(), /idle|lastid/);
    const values = asked.map((r) => Object.fromEntries(new URLSearchParams(r.postData())));
    assert.deepEqual(values.map((v) => [v.lastid, v.shown, v.active, v.reconnect, v.idle]),
      [['7', '0', '1', '0', '100'], ['7', '0', '1', '0', '400']]);
  });

  test('at rest the page asks at most once a second; after a message the next tick asks', async () => {
    await sync(); // an empty answer: at rest
    // Ticks 100 ms apart until the page has asked `asks` times and had its answers. Counted in ticks, not in time: the
    // ticks between two asks, and those from an answer handed over to the ask after it, which do
    // not depend on how long the service takes to answer.
    const tickUntil = (asks) => client.page.evaluate((wanted) => new Promise((resolve) => {
      window.clientCalls.length = 0;
      const realFetch = window.fetch;
      const between = [];
      const afterAnswer = [];
      let asked = 0, ticks = 0, answers = 0, sinceAnswer = null;
      window.fetch = function (input, init) {
        if (String(input).includes('/chat/api/sync')) {
          if (asked++ > 0) between.push(ticks);
          if (sinceAnswer !== null) afterAnswer.push(sinceAnswer);
          ticks = 0;
          sinceAnswer = null;
        }
        return realFetch.call(this, input, init);
      };
      const timer = setInterval(() => {
        const got = window.clientCalls.filter((c) => c[0] === 'CB_SendMessage').length;
        if (got > answers) { answers = got; sinceAnswer = 0; }
        // The last ask's answer is awaited too, so that none is still on its way into the next count.
        if (asked === wanted) {
          if (answers < asked) return;
          clearInterval(timer);
          window.fetch = realFetch;
          resolve({ between, afterAnswer });
          return;
        }
        window.ex_syncdata('', '1', '1', '0', '0');
        ticks++;
        if (sinceAnswer !== null) sinceAnswer++;
      }, 100);
    }), asks);
    // Between quiet asks nearly a second passes, where every tick used to ask.
    const rest = await tickUntil(3);
    assert.ok(rest.between.every((ticks) => ticks >= 5), `ticks between quiet asks: ${rest.between}`);

    await service.send(A.sid, client.member, 'one');
    await service.send(A.sid, client.member, 'two');
    const news = await tickUntil(3);
    // The first ask brings the messages; the tick that hands them over asks again at once.
    assert.ok(news.afterAnswer.length > 0 && news.afterAnswer[0] <= 1, `ticks from a message to the next ask: ${news.afterAnswer}`);
  });

  test('a tick while the previous request runs does not ask again', async () => {
    const held = [];
    let asked = 0;
    const count = (r) => { if (r.url().includes('/chat/api/sync?')) asked++; };
    client.page.on('request', count);
    await client.page.route('**/chat/api/sync?**', (route) => { held.push(route); });
    await forget();
    for (let waited = 0; held.length === 0; waited += 100) {
      assert.ok(waited < 15000, 'ex_syncdata asked nothing');
      await client.page.evaluate(() => window.ex_syncdata('', '1', '1', '0', '0'));
      await new Promise((r) => setTimeout(r, 100));
    }
    await client.page.evaluate(() => {
      window.ex_syncdata('', '1', '1', '0', '0');
      window.ex_syncdata('', '1', '1', '0', '0');
    });
    await client.page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    assert.equal(asked, 1);
    await held[0].continue();
    await client.page.waitForFunction(() => window.clientCalls.some((c) => c[0] === 'CB_SendMessage'));
    await client.page.unroute('**/chat/api/sync?**');
    client.page.off('request', count);
    assert.equal((await calls('CB_SendMessage')).length, 1);
    // Once answered, the next tick asks again.
    assert.match(await sync(), /ie_islogin=1/);
  });

  // The lists are fetched when an answer tells of something new, or the user looks again; at rest,
  // every fetch would wake the client's processes for nothing.
  test('at rest the lists are fetched only when a sync answer or the window coming back asks for it', async () => {
    await client.page.evaluate(() => {
      const fetchAll = window.fetch;
      window.listFetches = [];
      window.fetch = (address, init) => {
        const list = /\/chat\/api\/(contacts|visitors)\?/.exec(String(address));
        if (list) window.listFetches.push(list[1]);
        return fetchAll(address, init);
      };
    });
    // Client ticks until `answers` answers have come and no refresh runs or waits to run while the
    // window is shown; the lists fetched meanwhile.
    const tickUntil = (answers, shown) => client.page.evaluate(([wanted, flag]) => new Promise((resolve) => {
      window.clientCalls.length = 0;
      window.listFetches.length = 0;
      const timer = setInterval(() => {
        const got = window.clientCalls.filter((c) => c[0] === 'CB_SendMessage').length;
        if (got >= wanted && !window.Chat.refreshing && (flag === '0' || !window.Chat.newsWaiting)) {
          clearInterval(timer);
          resolve([...new Set(window.listFetches)].sort());
          return;
        }
        window.ex_syncdata('', flag, '1', '0', '0');
      }, 300);
    }), [answers, shown]);
    const message = () => service.send(A.sid, client.member, '列表随消息更新');
    // Each row: the window's state before and while the page ticks, after `act`.
    const cases = [
      // Fetching on every answer wakes three processes a second more than needed.
      { what: 'nothing new', shown: ['1', '1'], act: async () => {}, fetched: [] },
      // Without the fetch a new message shows in the contact list only at the next slow refresh.
      { what: 'a message', shown: ['1', '1'], act: message, fetched: ['contacts', 'visitors'] },
      { what: 'a visitor', shown: ['1', '1'],
        act: () => service.postForm('/dev/visitor', {}, { account: C.account, address: '203.0.113.77', place: '苏州' }),
        fetched: ['contacts', 'visitors'] },
      // Nobody sees the lists of a hidden window.
      { what: 'a message, the window hidden', shown: ['0', '0'], act: message, fetched: [] },
      // The lists the user sees again are the current ones, with what came while hidden.
      { what: 'the window shown again', shown: ['0', '1'], act: async () => {}, fetched: ['contacts', 'visitors'] },
    ];
    for (const { what, shown: [before, during], act, fetched } of cases) {
      await tickUntil(2, before); // whatever was due or new before has been fetched
      await act();
      assert.deepEqual(await tickUntil(3, during), fetched, what);
    }
  });

  // A row made anew for every message leaves its old elements to the collector, message after message.
  test('a new message changes the contact row in place', async () => {
    const row = `#contact-list li[data-id="${A.member}"]`;
    await client.page.evaluate((r) => { window.keptParts = [...document.querySelectorAll(`${r} .avatar, ${r} .row-preview`)]; }, row);
    const sent = `原地更新 ${Date.now()}`;
    await service.send(A.sid, client.member, sent);
    await whileTicking(client.page, () => client.page.locator(`${row} .row-preview`, { hasText: sent }).waitFor());
    assert.deepEqual(await client.page.evaluate((r) => window.keptParts.map((n) => n.isConnected && n.closest(r) !== null), row), [true, true]);
  });

  test('hostile message text is shown as text and runs nothing', async () => {
    const hostile = '\'"</script><img src=x onerror=alert(1)><b>粗</b>';
    await service.send(A.sid, client.member, hostile);
    const bubble = client.page.locator('#messages li.msg.other .bubble', { hasText: 'onerror' });
    const preview = client.page.locator(`#contact-list li[data-id="${A.member}"] .row-preview`);
    await whileTicking(client.page, async () => {
      await bubble.waitFor();
      await preview.filter({ hasText: 'onerror' }).waitFor();
    });
    assert.equal(await bubble.textContent(), hostile);
    assert.equal(await preview.textContent(), hostile);
    assert.equal(await client.page.locator('img[src="x"], #messages b, #contact-list b').count(), 0);
    // pageProblems (checked after each test) holds any alert() the text managed to run.
  });

  test('the screenshot button passes its options, then starts the capture', async () => {
    await forget();
    await client.page.check('#cut-hide');
    await client.page.click('#cut-btn');
    let cut = await client.page.evaluate(() => window.clientCalls.filter((c) => c[0].startsWith('CB_Cut')));
    assert.deepEqual(cut, [['CB_CutSet', 'hide', '1'], ['CB_CutSet', 'menu', '1'], ['CB_CutPic']]);
    await forget();
    await client.page.uncheck('#cut-hide');
    await client.page.click('#cut-btn');
    cut = await client.page.evaluate(() => window.clientCalls.filter((c) => c[0].startsWith('CB_Cut')));
    assert.deepEqual(cut, [['CB_CutSet', 'hide', '0'], ['CB_CutSet', 'menu', '1'], ['CB_CutPic']]);
  });

  test('ex_sendcutimg sends the uploaded screenshot; its thumbnail opens the client viewer', async () => {
    const url = await service.upload(client.sid, `cut${Date.now()}.png`, solidPng(64, 40, [22, 163, 127]));
    await client.page.evaluate((u) => window.ex_sendcutimg(u), url);
    const thumb = client.page.locator(`#messages li.msg.own img.thumb[src="${url}"]`);
    await thumb.waitFor();
    const got = await service.getJson('/chat/api/messages', { SS_ID: A.sid, with: client.member });
    assert.ok(got.some((m) => m.kind === 'image' && m.text === url && String(m.from) === client.member),
      'the other side got the picture');

    await forget();
    const tabs = client.context.pages().length;
    await thumb.click();
    assert.deepEqual(await calls('CB_ImgView'), [['CB_ImgView', url, 'viewimg']]);
    assert.equal(client.context.pages().length, tabs, 'no browser tab inside the client');
  });

  test('ex_sendcutimg without an open conversation explains why nothing was sent', async () => {
    const page = await openClientPage();
    let sent = false;
    page.on('request', (r) => { if (r.url().includes('/chat/api/send')) sent = true; });
    const url = await service.upload(client.sid, `cut${Date.now()}.png`, solidPng(8, 8, [200, 30, 30]));
    await page.evaluate((u) => window.ex_sendcutimg(u), url);
    await page.locator('#toast').waitFor();
    assert.match(await page.locator('#toast').textContent(), /请先.*选择一个联系人/);
    assert.equal(sent, false);
    await page.close();
  });

  test('ex_switchtab with a visitor id opens that visitor; unknown ids change nothing', async () => {
    const res = await service.postForm('/dev/visitor', {}, { account: C.account, address: '198.51.100.23', place: '杭州' });
    assert.equal(res.status, 200, res.text);
    const visit = (await service.getJson('/chat/api/visitors', { SS_ID: client.sid })).find((v) => v.address === '198.51.100.23');
    assert.ok(visit, 'the service recorded the visit');

    // Unknown ids first: by the time the visitor opens they have had their turn.
    for (const [id, flag] of [['v999999999', '1'], ['nonsense', '1'], ['999999999', ''], ['', ''], [client.member, '1']]) {
      await client.page.evaluate(([i, f]) => window.ex_switchtab(i, f), [id, flag]);
    }
    await client.page.evaluate((id) => window.ex_switchtab(id, 1), String(visit.id));
    const row = client.page.locator(`#visitor-list li[data-id="${visit.id}"].expanded`);
    await row.waitFor();
    assert.equal(await client.page.getAttribute('#tab-visitors', 'aria-selected'), 'true');
    const details = await row.locator('.visitor-details').textContent();
    assert.match(details, /198\.51\.100\.23/);
    assert.match(details, /杭州/);

    await client.page.click('#tab-contacts');
    assert.equal(await client.page.getAttribute('#contact-list li.active', 'data-id'), A.member, 'the conversation stayed open');
    assert.equal(await text(client.page, '#conv-head .conv-name'), A.me.nickname || A.me.account);
  });

  test('saving settings stores them and tells the client only what changed', async () => {
    const before = client.me;
    const avatars = await service.getJson('/chat/api/avatars');
    await forget();
    await client.page.click('#settings-btn');
    await client.page.locator('#avatar-grid .avatar-choice').first().waitFor();
    // 22 Chinese characters are 66 bytes, over the service's 64: refused before asking.
    await client.page.fill('#set-nickname', '长'.repeat(22));
    await client.page.click('#settings-save');
    assert.match(await text(client.page, '#settings-error'), /昵称太长/);
    assert.equal(await client.page.locator('#settings').isVisible(), true);

    const nickname = `测试昵称${Date.now() % 10000}`;
    await client.page.fill('#set-nickname', nickname);
    await client.page.click('#set-msgSound');
    const newSound = String(before.msgSound) === '2' ? '1' : '2';
    const choice = avatars.find((a) => a.logo !== before.logo);
    if (choice) await client.page.click(`#avatar-grid .avatar-choice[data-name="${choice.name}"]`);
    await client.page.click('#settings-save');
    await client.page.waitForFunction(() => window.clientCalls.some((c) => c[0] === 'CB_AltUserInfo'));

    const me = await service.getJson('/chat/api/me', { SS_ID: client.sid });
    assert.equal(me.nickname, nickname);
    assert.equal(String(me.msgSound), newSound);
    for (const k of ['msgPopup', 'visitSound', 'visitPopup']) assert.equal(String(me[k]), String(before[k]), k);
    if (choice) assert.equal(me.logo, choice.logo);
    assert.deepEqual(await calls('CB_AltUserInfo'),
      [['CB_AltUserInfo', choice ? me.logo : 'null', nickname, 'null', 'null', newSound, 'null']]);
    assert.equal(await text(client.page, '#me .me-name'), nickname);
    assert.equal(await client.page.locator('#settings').isVisible(), false);
    client.me = me;
  });

  test('a system notice: the read-message page sizes the popup, shows the text and closes', async () => {
    const notice = `系统维护通知：今晚 22:00 停机 ${Date.now()}`;
    const res = await service.postForm('/dev/notice', {}, { account: C.account, text: notice });
    assert.equal(res.status, 200, res.text);
    const mid = await nextNotice(20);
    assert.ok(mid, 'the notice came through ex_syncdata');

    const popup = watch(await client.context.newPage());
    await popup.addInitScript(installClientStub);
    await popup.goto(service.url('/member/quenta_readmsg.php', { id: mid, SS_ID: client.sid }));
    await popup.waitForFunction((t) => document.getElementById('notice-text').textContent === t, notice);
    const shown = await popup.evaluate(() => window.clientCalls.filter((c) => c[0] === 'CB_CommonAct'));
    assert.equal(shown.length, 1);
    assert.equal(shown[0][2], 'tip_sys');
    assert.match(shown[0][1], /^\d{3}-\d{3}$/);
    await popup.click('#notice-close');
    assert.deepEqual(await popup.evaluate(() => window.clientCalls.filter((c) => c[0] === 'CB_CommonAct').pop()),
      ['CB_CommonAct', '', 'tip_close']);
    await popup.close();

    const plain = watch(await A.page.context().newPage());
    await plain.goto(service.url('/member/quenta_readmsg.php', { id: mid, SS_ID: client.sid }));
    await plain.waitForFunction((t) => document.getElementById('notice-text').textContent === t, notice);
    assert.equal(await plain.locator('#notice-close').isVisible(), false, 'no client to close a popup');
    await plain.close();
  });

  test('notices sent together come one after the other, each once', async () => {
    const texts = ['第一条：今晚停机维护', '第二条：明早恢复服务', '第三条：维护已完成'];
    for (const t of texts.slice(0, 2)) {
      const res = await service.postForm('/dev/notice', {}, { account: C.account, text: t });
      assert.equal(res.status, 200, res.text);
    }
    const first = await nextNotice(20);
    assert.ok(first, 'the first notice came');
    const popup = await noticePopup();
    await showNotice(popup, first, texts[0]);
    assert.equal(await nextNotice(3), null, 'the second waits while the first is shown');

    // Closed with its button: the second comes, into the same popup.
    let closed = noticeClosed(popup);
    await popup.click('#notice-close');
    assert.deepEqual(await closed, { closed: true });
    const second = await nextNotice(3);
    assert.ok(second && second !== first, 'the second notice came once the first was closed');
    await showNotice(popup, second, texts[1]);

    // Hidden by the client (Esc, the window's close button): closed as well.
    closed = noticeClosed(popup);
    await popup.evaluate(() => window.setVisibility('hidden'));
    assert.deepEqual(await closed, { closed: true });
    const res = await service.postForm('/dev/notice', {}, { account: C.account, text: texts[2] });
    assert.equal(res.status, 200, res.text);
    const third = await nextNotice(3);
    assert.ok(third, 'nothing shown: the next notice comes at once');
    await showNotice(popup, third, texts[2]);
    closed = noticeClosed(popup);
    await popup.click('#notice-close');
    assert.deepEqual(await closed, { closed: true });
    await popup.close();
    assert.equal(await nextNotice(2), null, 'each notice came once');
  });

  test('资料 shows the profile over the page, which keeps polling; 关闭, Esc and a click beside it go back', async () => {
    await client.page.evaluate((id) => window.ex_switchtab(id), A.member);
    const button = client.page.locator('#conv-head #profile-btn');
    await button.waitFor();
    const address = client.page.url();
    const panel = client.page.locator('#profile');
    await button.click();
    await panel.waitFor();
    assert.equal(await text(client.page, '#profile-card h1'), A.me.nickname || A.me.account);
    assert.match(await text(client.page, '#profile-card .facts'), new RegExp(A.account.replace(/[.]/g, '\\.')));
    assert.equal(client.page.url(), address, 'the main page stays');

    // A message that comes meanwhile reaches the client and the conversation under the panel.
    const note = `资料打开时的消息 ${Date.now()}`;
    await service.send(A.sid, client.member, note);
    let got = false;
    for (let i = 0; i < 20 && !got; i++) got = new URLSearchParams(await sync()).get('msg') === note;
    assert.ok(got, 'the poll handed the message to the client');
    await client.page.locator('#messages li.msg.other .bubble', { hasText: note }).waitFor();
    assert.equal(await panel.isVisible(), true);

    for (const how of ['关闭', 'Escape', 'beside']) {
      if (how !== '关闭') {
        await button.click();
        await panel.waitFor();
      }
      if (how === '关闭') await client.page.click('#profile-close');
      else if (how === 'Escape') await client.page.keyboard.press('Escape');
      else await panel.click({ position: { x: 5, y: 5 } });
      await panel.waitFor({ state: 'hidden' });
      assert.equal(await client.page.evaluate(() => document.activeElement.id), 'profile-btn', how);
    }
  });

  test('a failed poll shows at once that the connection is lost; the next that gets through clears it', async () => {
    const offline = client.page.locator('#offline');
    // No answer at all, and an answer that is a server error.
    for (const fail of [(route) => route.abort('connectionrefused'), (route) => route.fulfill({ status: 503, body: 'busy' })]) {
      await client.page.route('**/chat/api/sync?**', fail);
      try {
        await whileTicking(client.page, () => offline.waitFor());
      } finally {
        await client.page.unroute('**/chat/api/sync?**');
      }
      assert.match(await offline.textContent(), /连接已断开.*重试/);
      assert.equal(await client.page.locator('#composer-text').isEnabled(), true, 'the page keeps working');
      assert.match(await sync(), /ie_islogin=1/);
      await offline.waitFor({ state: 'hidden' });
    }
  });

  test('a session taken over elsewhere reaches the client and stops the page', async () => {
    const res = await service.postForm('/dev/end-session', {}, { account: C.account });
    assert.equal(res.status, 200, res.text);
    assert.match(await sync(), /(^|&)ie_islogin=-2(&|$)/);
    await client.page.locator('#banner').waitFor();
    assert.match(await text(client.page, '#banner'), /登录已失效/);
    assert.equal(await client.page.locator('#banner a').count(), 0, 'the client shows its own way back');
  });

  test('after 重新连接 the page resumes fully: no banner, conversations and the composer work', async () => {
    // The client's 重新连接 polls with the reconnect mark, which takes the session back.
    assert.match(await sync('', '1', '1', '1', '0'), /(^|&)ie_islogin=1(&|$)/);
    await client.page.locator('#banner').waitFor({ state: 'hidden' });
    assert.equal(await client.page.locator('#composer-text').isEnabled(), true);
    assert.equal(await client.page.locator('#send-btn').isEnabled(), true);

    // A conversation opened now shows its messages.
    await client.page.evaluate((id) => window.ex_switchtab(id), B.member);
    await client.page.waitForFunction((id) => document.querySelector('#contact-list li.active')?.dataset.id === id, B.member);
    await client.page.evaluate((id) => window.ex_switchtab(id), A.member);
    await client.page.locator('#messages li.msg.other .bubble', { hasText: 'two' }).waitFor();

    // The composer takes text and sends it.
    const reply = `重新连接后的回复 ${Date.now()}`;
    await client.page.fill('#composer-text', reply);
    await client.page.press('#composer-text', 'Enter');
    await client.page.locator('#messages li.msg.own .bubble', { hasText: reply }).waitFor();
    const got = await service.getJson('/chat/api/messages', { SS_ID: A.sid, with: client.member });
    assert.ok(got.some((m) => m.text === reply && String(m.from) === client.member), 'the other side got it');

  });

  test('a page whose session ended before it had loaded the account loads it once the session is back', async () => {
    const page = watch(await client.context.newPage());
    await page.addInitScript(installClientStub);
    await page.route('**/chat/api/me?**', (route) => route.fulfill({ status: 401, body: '{"error":"no live session"}' }));
    await page.goto(service.url('/chat/win/quentawin.html', { SS_ID: client.sid }));
    await page.locator('#banner').waitFor();
    await page.unroute('**/chat/api/me?**');
    await page.evaluate(() => window.ex_syncdata('', '1', '1', '0', '0'));
    await page.locator('#banner').waitFor({ state: 'hidden' });
    await page.locator('#me .me-name').waitFor();
    await page.locator(`#contact-list li[data-id="${A.member}"]`).waitFor();
    await page.close();
  });
});

describe('pages without a live session', { timeout: LIMIT_MS }, () => {
  test('the browser page of an ended session says so and links to the login page', async () => {
    await service.login(B.account, B.password); // a new login ends B's browser session
    await B.page.locator('#banner').waitFor();
    assert.match(await text(B.page, '#banner'), /登录已失效/);
    assert.equal(await B.page.getAttribute('#banner a', 'href'), '/');
    assert.equal(await B.page.locator('#composer-text').isDisabled(), true);
  });

  test('the about page names the product and its version', async () => {
    const page = watch(await A.page.context().newPage());
    await page.goto(service.url('/about/quenta/'));
    assert.equal(await text(page, 'h1'), 'Plovex Quenta');
    assert.match(await text(page, 'body'), /1\.0\.1\.2/);
    await page.close();
  });

  test('logging out in the browser ends the session and returns to the login page', async () => {
    await A.page.click('#logout-btn');
    await A.page.waitForURL(service.url('/'));
    await A.page.locator('#login-form').waitFor();
    const res = await fetch(service.url('/chat/api/me', { SS_ID: A.sid }));
    assert.equal(res.status, 401);
  });
});
