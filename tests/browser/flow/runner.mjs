// Runs a flow's steps (script.mjs) in a headless Chromium against the browser
// application, acting as a phone user does: taps with a finger on the touch screen,
// types key by key on the keyboard, the browser's back button, the network cut at
// the page. What it sees is what the page draws (probe.js) or the web page in the
// web view's frame (web-probe.js). Each step waits up to its time-out; no pauses.
import { mkdirSync, readFileSync, readdirSync, statSync, symlinkSync, unlinkSync, writeFileSync } from 'node:fs';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const PROBE = readFileSync(join(HERE, 'probe.js'), 'utf8');
const WEB_PROBE = readFileSync(join(HERE, 'web-probe.js'), 'utf8');

const POLL_MS = 50;
const SETTLE_MS = 1500;   // a screenshot waits this long at most for the screen to stand still
const MOST_TEXTS = 40;
const PICTURE_TYPES = { '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg' };

export const PHONE_VIEWPORT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function quoted(text) {
  return `"${String(text).replace(/\n/g, '\\n').replace(/"/g, '\\"')}"`;
}

// A camera source as the page's hook takes it: picture data URLs (a folder's
// pictures in name order) or the browser's fake camera for a Y4M file.
export function cameraSource(path) {
  const kind = extname(path).toLowerCase();
  let isFolder;
  try {
    isFolder = statSync(path).isDirectory();
  } catch {
    return { missing: path };  // a camera that is not there: opening it fails, as on the desktop
  }
  if (kind === '.y4m') return { fake: path };
  const files = isFolder
    ? readdirSync(path).filter((f) => PICTURE_TYPES[extname(f).toLowerCase()]).sort().map((f) => join(path, f))
    : [path];
  if (files.length === 0) throw new Error(`camera: ${path} holds no pictures`);
  return files.map((f) => {
    const type = PICTURE_TYPES[extname(f).toLowerCase()];
    if (!type) throw new Error(`camera: ${f} is no picture the browser runner can play (.png, .jpg, or a .y4m video)`);
    return `data:${type};base64,${readFileSync(f).toString('base64')}`;
  });
}

export class FlowRunner {
  // options: browser, appUrl, shots (folder), name, log(line), fakeCameraLink (the path
  // Chromium's fake camera reads, a symbolic link the runner points), secrets.
  constructor(options) {
    this.o = options;
    this.pageFailure = null;
    this.cameraQueue = [];
  }

  async open() {
    const page = await this.o.browser.newPage();
    this.page = page;
    await page.setViewport(PHONE_VIEWPORT);
    // The page's CPU this many times slower, as on a loaded machine or an old phone: its
    // frames and answers lag behind the runner's steps, which brings out their races.
    if (this.o.slowdown > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: this.o.slowdown });
    await page.evaluateOnNewDocument(PROBE);
    await page.exposeFunction('zenvorFakeCamera', (path) => this.pointFakeCamera(path));
    page.on('console', (m) => this.o.log(m.text()));
    page.on('pageerror', (e) => {
      this.o.log(`page error: ${e.message}`);
      this.pageFailure = this.pageFailure || e.message;
    });
    page.on('error', (e) => {
      this.o.log(`page crashed: ${e.message}`);
      this.pageFailure = this.pageFailure || `the browser's page crashed (${e.message})`;
    });
    page.on('close', () => { this.pageFailure = this.pageFailure || 'the page was closed'; });
    page.on('requestfailed', (r) => this.o.log(`request failed: ${r.url().split('?')[0]} ${r.failure() ? r.failure().errorText : ''}`));
    await this.load(() => page.goto(this.o.appUrl, { waitUntil: 'load' }));
  }

  pointFakeCamera(path) {
    const link = this.o.fakeCameraLink;
    if (!link) return false;
    try {
      unlinkSync(link);
    } catch {
      // none yet
    }
    symlinkSync(path, link);
    return true;
  }

  async load(go) {
    await go();
    await this.page.waitForFunction(() => window.zenvorTest !== undefined, { timeout: 20000 });
    if (this.cameraQueue.length > 0) await this.page.evaluate((q) => window.zenvorTest.cameraQueue(q), this.cameraQueue);
  }

  // The shown web view's frame, or null.
  async webFrame() {
    const handle = await this.page.$('iframe.webview.shown');
    if (!handle) return null;
    const frame = await handle.contentFrame();
    const box = await handle.boundingBox();
    return frame && box ? { frame, box } : null;
  }

  async onWeb(web, action, target) {
    try {
      return await web.frame.evaluate(`(() => { ${WEB_PROBE}; return zenvorWebProbe(${JSON.stringify(action)}, ${JSON.stringify(target)}); })()`);
    } catch (e) {
      return { error: e.message };  // the page is changing (a form sent): ask again
    }
  }

  async run(steps) {
    await this.open();
    for (const step of steps) {
      const verdict = await this.runStep(step);
      if (verdict !== null) return { ok: false, message: await this.failure(step, verdict) };
    }
    return { ok: true, message: `flow ${this.o.name}: ${steps.length} steps held` };
  }

  // null when the step held, else why not.
  async runStep(step) {
    this.o.log(`flow: ${step.file}:${step.line}: ${step.written}`);
    const deadline = Date.now() + step.timeout * 1000;
    const state = { started: Date.now() };
    let why = '';
    for (;;) {
      if (this.pageFailure) return `the page failed: ${this.pageFailure}`;
      let failures = 0;
      try {
        failures = await this.page.evaluate(() => window.__zenvorFlow.failures());
      } catch {
        failures = 0;  // between pages (a reload)
      }
      if (failures > 0) {
        const text = await this.page.evaluate(() => (window.zenvorTest.tree() || {}).failure || '').catch(() => '');
        return `the screen failed: ${text}`;
      }
      let outcome;
      try {
        outcome = await this.attempt(step, state);
      } catch (e) {
        outcome = { why: e.message };
      }
      if (outcome === true) return null;
      why = outcome.why || why;
      if (outcome.fatal || Date.now() > deadline) return why || 'did not hold';
      await sleep(POLL_MS);
    }
  }

  async attempt(step, state) {
    const p = this.page;
    switch (step.kind) {
      case 'tapOn': return this.tapOn(step);
      case 'inputText': return this.inputText(step, state);
      case 'back':
        // The browser's back button, which the page turns into the app's back key; over
        // a web page the app's own back key (Escape), as on the desktop: the button would
        // walk the frame's pages in the browser's own history, past what the app allows.
        if (await this.webFrame()) {
          // The key goes to the app, not into the page the frame shows.
          await p.evaluate(() => { if (document.activeElement) document.activeElement.blur(); window.focus(); });
          await p.keyboard.press('Escape');
        } else {
          await p.evaluate(() => history.back());
        }
        return true;
      case 'waitForScene': {
        const scene = await p.evaluate(() => window.__zenvorFlow.scene());
        return scene === step.target || { why: `the scene is "${scene}", not "${step.target}"` };
      }
      case 'waitFor':
      case 'assertVisible': return this.shown(step, true);
      case 'assertNotVisible': return this.shown(step, false);
      case 'camera': {
        this.cameraQueue = step.sources.map(cameraSource);
        await p.evaluate((q) => window.zenvorTest.cameraQueue(q), this.cameraQueue);
        return true;
      }
      case 'takeScreenshot': return this.screenshot(step.target, state);
      case 'launchApp': {
        this.cameraQueue = await p.evaluate(() => window.zenvorTest.cameraQueueLeft()).catch(() => this.cameraQueue);
        // What the page still had to write lands first, as when a phone's user closes the app.
        await p.evaluate(() => window.zenvorTest.settled()).catch(() => {});
        await this.load(() => p.reload({ waitUntil: 'load' }));
        return true;
      }
      case 'network': {
        if (step.target === 'off') {
          // The offline copy must be in place before the network goes, as for a user
          // who opened the application once before.
          await p.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready.then(() => true)).catch(() => {});
        }
        await p.setOfflineMode(step.target === 'off');
        return true;
      }
      default: return { why: `unknown step ${step.kind}`, fatal: true };
    }
  }

  // A tap on the web page is the element's click, as the desktop runner does: a link
  // there may open a screen that removes the frame while a touch would still be under
  // way, which leaves the DevTools connection without its page.
  async tapWeb(web, target) {
    const answer = await this.onWeb(web, 'tap', target);
    return answer === 'ok';
  }

  async tapOn(step) {
    const web = await this.webFrame();
    if (web) {
      if (!await this.tapWeb(web, step.target)) return { why: `${quoted(step.target)} is not on the web page` };
      return true;
    }
    const at = await this.page.evaluate((t) => window.__zenvorFlow.tapPoint(t), step.target);
    if (at.again) return { why: `${quoted(step.target)} is being scrolled into view` };
    if (at.why) return { why: `${quoted(step.target)} ${at.why}` };
    await this.page.touchscreen.tap(at.x, at.y);
    return true;
  }

  async inputText(step, state) {
    const web = await this.webFrame();
    if (web) {
      const focus = await this.onWeb(web, 'focus', step.target);
      if (focus === 'notyping') return { why: `${quoted(step.target)} is on the web page but takes no typing`, fatal: true };
      if (focus !== 'ok') return { why: `${quoted(step.target)} is not on the web page` };
      // Key by key over what the field held, then Enter: the page sees every key, and
      // Enter sends its form as on a phone's keyboard.
      await this.page.keyboard.type(step.text);
      await this.page.keyboard.press('Enter');
      return true;
    }
    if (!state.tapped) {
      const isInput = await this.page.evaluate((t) => window.__zenvorFlow.isInput(t), step.target);
      if (!isInput) return { why: `no text input ${quoted(step.target)} on the screen` };
      const tapped = await this.tapOn(step);
      if (tapped !== true) return tapped;
      state.tapped = true;
    }
    if (!await this.page.evaluate(() => window.__zenvorFlow.editing())) {
      return { why: `tapping ${quoted(step.target)} opened no keyboard` };
    }
    // Typed over what the input held, one key at a time, then Enter.
    await this.page.keyboard.type(step.text);
    await this.page.keyboard.press('Enter');
    return true;
  }

  async shown(step, wanted) {
    const web = await this.webFrame();
    let found;
    let where = 'screen';
    if (web) {
      const answer = await this.onWeb(web, 'find', step.target);
      // Only a document's own "ok" or "missing" tells; anything else (the frame between
      // documents) is asked again, never taken for "not on the page".
      if (answer !== 'ok' && answer !== 'missing') return { why: 'the web page did not answer' };
      found = answer === 'ok';
      where = 'web page';
    } else {
      found = await this.page.evaluate((t) => window.__zenvorFlow.shown(t), step.target);
    }
    if (found === wanted) return true;
    return { why: `${quoted(step.target)} ${wanted ? 'is not' : 'is still'} on the ${where}` };
  }

  shotPath(name) {
    const file = extname(name) ? name : `${name}.png`;
    if (file.startsWith('/') || !this.o.shots) return file;
    mkdirSync(this.o.shots, { recursive: true });
    return join(this.o.shots, file);
  }

  // The phone's screen at 390 x 844 CSS pixels, once it stands still.
  async grab() {
    const { width, height } = PHONE_VIEWPORT;
    return this.page.screenshot({ clip: { x: 0, y: 0, width, height, scale: 1 / PHONE_VIEWPORT.deviceScaleFactor } });
  }

  async screenshot(name, state) {
    if (await this.page.evaluate(() => window.zenvorTest.flashing())) return { why: "the vibration's flash did not end" };
    const now = await this.grab();
    const settled = state.last && Buffer.compare(now, state.last) === 0;
    state.last = now;
    if (!settled && Date.now() - state.started < SETTLE_MS) return { why: 'the screen did not stand still' };
    writeFileSync(this.shotPath(name), now);
    return true;
  }

  async whatTheScreenShowed() {
    try {
      const web = await this.webFrame();
      const scene = await this.page.evaluate(() => window.__zenvorFlow.scene());
      if (web) {
        // The address without its query: a sign-in by token carries the token there.
        return `the scene "${scene}" showed the web page ${web.frame.url().split(/[?#]/)[0]}`;
      }
      const texts = await this.page.evaluate(() => window.__zenvorFlow.texts());
      const head = `the scene "${scene}" showed:`;
      if (texts.length === 0) return `${head} no text`;
      return `${head} ${texts.slice(0, MOST_TEXTS).map(quoted).join(' ')}${texts.length > MOST_TEXTS ? ' ...' : ''}`;
    } catch (e) {
      return `the page could not be read (${e.message})`;
    }
  }

  async failure(step, why) {
    let verdict = `${step.file}:${step.line}: ${step.written}\n  ${why}`;
    if (step.timeout > 0) verdict += ` (waited ${Math.floor(step.timeout)} s)`;
    verdict += `\n  ${await this.whatTheScreenShowed()}`;
    try {
      const shot = this.shotPath(`${this.o.name}-failed`);
      writeFileSync(shot, await this.grab());
      verdict += `\n  screenshot: ${shot}`;
    } catch {
      // no picture: the message says enough
    }
    return verdict;
  }

  // Secrets written in clear anywhere the page keeps data: localStorage, IndexedDB
  // (the data folder's files among it). Returns what was found, one line each.
  async secretsInClear(secrets) {
    const wanted = secrets.filter((s) => s && s.length >= 4);
    if (wanted.length === 0) return [];
    return this.page.evaluate(async (list) => {
      const found = [];
      const look = (where, text) => {
        for (const s of list) if (text.includes(s)) found.push(`${where} holds a secret in clear`);
      };
      for (let i = 0; i < localStorage.length; i += 1) {
        const k = localStorage.key(i);
        if (/^zenvor\.pref\.(token|password|fcmToken)$/.test(k)) found.push(`localStorage ${k}: a credential among the plain preferences`);
        look(`localStorage ${k}`, localStorage.getItem(k) || '');
      }
      const asText = (v) => {
        if (v === null || v === undefined) return '';
        if (v instanceof ArrayBuffer) v = new Uint8Array(v);
        if (ArrayBuffer.isView(v)) return new TextDecoder('latin1').decode(v);
        if (typeof v === 'object') return Object.values(v).map(asText).join('\n');
        return String(v);
      };
      for (const { name } of await indexedDB.databases()) {
        const db = await new Promise((res, rej) => { const r = indexedDB.open(name); r.onsuccess = () => res(r.result); r.onerror = () => rej(r.error); });
        for (const store of db.objectStoreNames) {
          const all = await new Promise((res) => { const r = db.transaction(store).objectStore(store).getAll(); r.onsuccess = () => res(r.result); r.onerror = () => res([]); });
          look(`IndexedDB ${name}/${store}`, all.map(asText).join('\n'));
        }
        db.close();
      }
      return [...new Set(found)];
    }, wanted);
  }
}
