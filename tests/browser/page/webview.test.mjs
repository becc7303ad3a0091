// The web view's frame history in Chromium (web/js/platform/webview.js): back walks the
// pages the user saw, never to the form that was sent nor to what lies before the
// point the core cleared the history at, and it knows a page the moment the frame
// shows it, before that page has finished loading.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch } from '../lib/browser.mjs';
import { ROOT } from '../lib/fake-app.mjs';

const HARNESS = `<!doctype html><meta charset="utf-8"><body><script type="module">
import { WebViews } from '/js/platform/webview.js';
window.answers = [];
window.views = new WebViews({ loaded: (id, status, url) => answers.push(new URL(url).pathname),
  failed: () => {}, message: () => {} }, { probe: async () => true });
views.open(1);
window.frameAt = () => document.querySelector('iframe').contentWindow.location.pathname;
window.ready = true;
</script>`;

const PAGES = {
  '/pages/form': '<form method="post" action="/pages/answer"><input name="user"><button>Giriş yap</button></form>',
  '/pages/answer': '<p>Hoş geldiniz</p>',
  '/pages/start': '<a id="qr" href="/pages/slow">QR kodu</a> <a id="other" href="/pages/other">Diğer</a>',
  '/pages/other': '<p>Diğer</p>',
};

let browser;
let server;
let base;
// The slow page's answers held open: its document is shown, its load has not ended.
const held = [];

before(async () => {
  server = createServer((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (path === '/harness.html') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(HARNESS);
    } else if (path.startsWith('/js/')) {
      res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
      res.end(readFileSync(join(ROOT, 'web', path)));
    } else if (path === '/pages/slow') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      // Enough to be parsed and drawn at once; the rest only when the test lets it go.
      res.write(`<!doctype html><meta charset="utf-8"><p>QR</p>${' '.repeat(4096)}`);
      held.push(res);
    } else if (PAGES[path]) {
      req.resume();
      req.on('end', () => {
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
        res.end(`<!doctype html><meta charset="utf-8">${PAGES[path]}`);
      });
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
});

after(async () => {
  for (const res of held) res.end();
  await browser?.close();
  await new Promise((r) => server?.close(r) ?? r());
});

async function openHarness() {
  const page = await browser.newPage();
  await page.goto(`${base}/harness.html`);
  await page.waitForFunction(() => window.ready === true);
  return page;
}

const answered = (page, n) => page.waitForFunction((k) => window.answers.length >= k, { timeout: 10000 }, n);
const at = (page, path) => page.waitForFunction((p) => window.frameAt() === p, { timeout: 10000 }, path);
// Runs `code` in the top page with `d`, the frame's document.
const inFrame = (page, code) => page.evaluate((c) => new Function('d', c)(document.querySelector('iframe').contentWindow.document), code);

// The road of a sign-in: the form, its answer, the start page the core loads and
// clears the history at (its third load answer).
async function signIn(page) {
  await page.evaluate((u) => views.load(1, u), `${base}/pages/form`);
  await answered(page, 1);
  await inFrame(page, 'd.querySelector("input").value = "x"; d.querySelector("form").submit();');
  await answered(page, 2);
  await page.evaluate((u) => views.load(1, u), `${base}/pages/start`);
  await answered(page, 3);
  await page.evaluate(() => views.forgetBefore(1, 3));
  assert.equal(await page.evaluate(() => views.canGoBack(1)), false, 'the sign-in pages lie behind the start page');
}

test('back from a page still loading goes to the page before it', async () => {
  const page = await openHarness();
  await signIn(page);
  await inFrame(page, 'd.getElementById("qr").click()');
  await at(page, '/pages/slow');
  assert.equal(await page.evaluate(() => window.answers.length), 3, 'the slow page has not finished loading');
  assert.equal(await page.evaluate(() => views.canGoBack(1)), true, 'the start page lies behind the page shown');
  await page.evaluate(() => views.back(1));
  await at(page, '/pages/start');
  assert.equal(await page.evaluate(() => views.canGoBack(1)), false, 'and no further than the start page');
  await page.close();
});

// The core hears of loads a frame later; a clear asked for at the start page's answer
// keeps the start page even when the next page has loaded meanwhile.
test('the history is cleared at the page the core was answered for, not at a later one', async () => {
  const page = await openHarness();
  await page.evaluate((u) => views.load(1, u), `${base}/pages/form`);
  await answered(page, 1);
  await page.evaluate((u) => views.load(1, u), `${base}/pages/start`);
  await answered(page, 2);
  await inFrame(page, 'd.getElementById("other").click()');
  await answered(page, 3);
  await page.evaluate(() => views.forgetBefore(1, 2));
  assert.equal(await page.evaluate(() => views.canGoBack(1)), true, 'back from the next page to the start page');
  await page.evaluate(() => views.back(1));
  await at(page, '/pages/start');
  assert.equal(await page.evaluate(() => views.canGoBack(1)), false, 'the form before the start page is forgotten');
  await page.evaluate(() => views.forgetBefore(1, 99));
  assert.equal(await page.evaluate(() => views.canGoBack(1)), false, 'an unknown page changes nothing');
  await page.close();
});
