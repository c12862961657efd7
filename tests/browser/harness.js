// Runs the real quenta-service on free loopback ports and real Chromium browsers for the page
// tests, and a few plain HTTP helpers for setting the scene through the service's addresses.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const net = require('node:net');
const zlib = require('node:zlib');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');

const REPO = path.resolve(__dirname, '..', '..');
const CHROMIUM = process.env.QUENTA_CHROMIUM || '/usr/bin/chromium';

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The demo accounts with their passwords, whatever the exact shape of the seed file.
function readSeedAccounts(file) {
  const data = JSON.parse(fs.readFileSync(file, 'utf8'));
  const list = Array.isArray(data) ? data
    : Object.values(data).find((v) => Array.isArray(v) && v.some((a) => a && a.account)) || [];
  const accounts = list.filter((a) => a && typeof a.account === 'string' && typeof a.password === 'string');
  if (accounts.length < 2) throw new Error(`${file}: need at least two accounts with account and password`);
  return accounts.map((a) => ({ account: a.account, password: a.password }));
}

class Service {
  constructor() {
    this.bin = process.env.QUENTA_SERVICE_BIN;
    if (!this.bin) throw new Error('QUENTA_SERVICE_BIN must name the quenta-service program');
    this.www = process.env.QUENTA_SERVICE_WWW || path.join(REPO, 'service', 'www');
    this.seed = process.env.QUENTA_SERVICE_SEED || path.join(REPO, 'service', 'seed', 'demo_accounts.json');
    this.output = [];
  }

  async start() {
    // A port found free may be taken by someone else before the service binds it: try again.
    for (let attempt = 1; ; attempt++) {
      try {
        await this.startOnce();
        return;
      } catch (e) {
        await this.stop();
        if (attempt >= 3) throw e;
      }
    }
  }

  async startOnce() {
    this.output = [];
    this.data = tempDir('quenta-service-');
    const webPort = await freePort();
    const imagePort = await freePort();
    this.web = `http://127.0.0.1:${webPort}`;
    this.images = `http://127.0.0.1:${imagePort}`;
    const args = ['--data', this.data, '--web', `127.0.0.1:${webPort}`, '--images', `127.0.0.1:${imagePort}`,
      '--www', this.www, '--seed', this.seed, '--dev'];
    this.child = spawn(this.bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let exited = null;
    this.exited = new Promise((resolve) => this.child.on('exit', (code, signal) => { exited = { code, signal }; resolve(); }));
    this.child.on('error', (e) => { exited = { error: e.message }; });
    for (const stream of [this.child.stdout, this.child.stderr]) {
      stream.on('data', (d) => this.output.push(...d.toString().split('\n').filter(Boolean)));
    }
    const deadline = Date.now() + 30000;
    while (Date.now() < deadline) {
      if (exited) throw new Error(`quenta-service ended at start (${JSON.stringify(exited)}):\n${this.tail()}`);
      try {
        const res = await fetch(this.web + '/about/quenta/');
        await res.arrayBuffer();
        if (res.ok) return;
      } catch (e) { /* not listening yet */ }
      await sleep(100);
    }
    throw new Error(`quenta-service did not answer within 30 s:\n${this.tail()}`);
  }

  tail() {
    return this.output.slice(-40).join('\n');
  }

  async stop() {
    if (this.child && this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGTERM');
      const killed = await Promise.race([this.exited.then(() => true), sleep(5000).then(() => false)]);
      if (!killed) {
        this.child.kill('SIGKILL');
        await this.exited;
      }
    }
    this.child = null;
    if (this.data) fs.rmSync(this.data, { recursive: true, force: true });
    this.data = null;
  }

  url(p, query) {
    const u = new URL(p, this.web);
    for (const [k, v] of Object.entries(query || {})) u.searchParams.set(k, String(v));
    return u.href;
  }

  async postForm(p, query, fields) {
    const res = await fetch(this.url(p, query), { method: 'POST', body: new URLSearchParams(fields) });
    return { status: res.status, headers: res.headers, text: await res.text() };
  }

  async getJson(p, query) {
    const res = await fetch(this.url(p, query));
    const text = await res.text();
    if (!res.ok) throw new Error(`GET ${p}: ${res.status} ${text}`);
    return JSON.parse(text);
  }

  async login(account, password) {
    const res = await this.postForm('/chat/api/login', {}, { account, password });
    if (res.status !== 200) throw new Error(`login of ${account}: ${res.status} ${res.text}`);
    return JSON.parse(res.text);
  }

  async send(sessionId, to, text, kind) {
    const res = await this.postForm('/chat/api/send', { SS_ID: sessionId }, { to, text, kind: kind || 'text' });
    if (res.status !== 200) throw new Error(`send: ${res.status} ${res.text}`);
    return JSON.parse(res.text);
  }

  async upload(sessionId, fname, bytes) {
    const form = new FormData();
    form.append('fname', fname);
    form.append('fileToUpload', new Blob([bytes], { type: 'image/png' }), fname);
    const res = await fetch(this.url('/member/ajax_fileupload.php', { source: -50, SS_ID: sessionId }), { method: 'POST', body: form });
    const text = await res.text();
    if (res.status !== 200) throw new Error(`upload: ${res.status} ${text}`);
    return JSON.parse(text).url;
  }
}

// Each browser gets its own fresh profile folder, as a new person on a new computer would.
async function launchBrowser() {
  const profile = tempDir('quenta-chromium-');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 960, height: 720 },
    locale: 'zh-CN',
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-dev-shm-usage'],
  });
  context.setDefaultTimeout(15000);
  const close = async () => {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// A real PNG of one colour, for uploads.
function solidPng(width, height, [r, g, b]) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // truecolour
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(width).fill([r, g, b]).flat())]);
  const pixels = zlib.deflateSync(Buffer.concat(Array(height).fill(row)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', pixels), chunk('IEND', Buffer.alloc(0))]);
}

module.exports = { Service, launchBrowser, readSeedAccounts, solidPng, tempDir, freePort, sleep };
