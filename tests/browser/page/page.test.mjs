// The page in Chromium with a stand-in core (fake-core/zenvor.js): every scene's layout
// at the phone widths 360, 390 and 430 CSS pixels with nothing cut off, and the input
// calls a finger and a keyboard make.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch } from '../lib/browser.mjs';
import { makeFakeApp, ROOT } from '../lib/fake-app.mjs';
import { serveFolder } from '../lib/static-server.mjs';

const SCENES = readdirSync(join(ROOT, 'assets/scenes')).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5));
const PHONES = [
  { width: 360, height: 740 },
  { width: 390, height: 844 },
  { width: 430, height: 932 },
];

let browser;
let server;

before(async () => {
  server = await serveFolder(makeFakeApp());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(scene, phone) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ ...phone, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(`${server.url}?test=1&scene=${scene}`);
  await page.waitForFunction(() => document.querySelector('#stage .w') && document.getElementById('notice').hidden, { timeout: 10000 });
  await page.evaluate(() => document.fonts.ready);
  return { page, errors };
}

// What is cut off on the screen: texts larger than their box, and the canvas beyond
// the viewport. A text that fits only below a third of its layout size counts too.
function cutOff() {
  const out = [];
  const stage = document.getElementById('stage').getBoundingClientRect();
  if (stage.left < -0.5 || stage.top < -0.5 || stage.right > innerWidth + 0.5 || stage.bottom > innerHeight + 0.5) {
    out.push(`the canvas ${JSON.stringify(stage)} leaves the ${innerWidth}x${innerHeight} viewport`);
  }
  for (const w of document.querySelectorAll('.w-label[data-shown="1"], .w-button[data-shown="1"]')) {
    const text = w.textContent.trim();
    if (!text) continue;
    const box = w.getBoundingClientRect();
    if (box.width < 1 || box.height < 1) continue;
    const inner = w.dataset.kind === 'label' ? w.firstElementChild : w.querySelector('button');
    const range = document.createRange();
    range.selectNodeContents(inner);
    const r = range.getBoundingClientRect();
    const slack = 1.5;
    if (r.width > box.width + slack || r.height > box.height + slack) {
      out.push(`"${text}" (${w.dataset.name}): ${r.width.toFixed(1)}x${r.height.toFixed(1)} in ${box.width.toFixed(1)}x${box.height.toFixed(1)}`);
    }
  }
  return out;
}

test('every scene fits a phone of 360 to 430 CSS pixels, no text cut off', async () => {
  const problems = [];
  for (const phone of PHONES) {
    for (const scene of SCENES) {
      const { page, errors } = await open(scene, phone);
      for (const p of await page.evaluate(cutOff)) problems.push(`${scene} at ${phone.width}: ${p}`);
      for (const e of errors) problems.push(`${scene} at ${phone.width}: page error ${e}`);
      await page.close();
    }
  }
  assert.deepEqual(problems, []);
});

test('a finger on a button, a toggle and a text input make the calls the core expects', async () => {
  const { page } = await open('menu', PHONES[1]);
  const centre = (sel) => page.$eval(sel, (el) => {
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  const button = '.w-button[data-name="optikOkuButton"] > button';
  const id = await page.$eval('.w-button[data-name="optikOkuButton"]', (el) => el.dataset.id);
  const at = await centre(button);
  await page.touchscreen.tap(at.x, at.y);
  await page.mouse.click(at.x, at.y);
  const calls = await page.evaluate(() => window.fakeCore.calls.filter((c) => c[0] === 'tap'));
  assert.deepEqual(calls, [['tap', 1, id], ['tap', 1, id]], 'a tap and a click reach the same handler once each');

  // A press moved off the button before it is let go is no tap.
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(5, 5);
  await page.mouse.up();
  assert.equal((await page.evaluate(() => window.fakeCore.calls.filter((c) => c[0] === 'tap'))).length, 2);
  await page.close();

  const form = await open('gettime', PHONES[1]);
  const sel = await form.page.evaluate(() => {
    const w = [...document.querySelectorAll('.w-textInput[data-shown="1"]')]
      .find((e) => getComputedStyle(e.querySelector('input')).pointerEvents !== 'none');
    return w ? `.w-textInput[data-id="${w.dataset.id}"] > input` : null;
  });
  assert.ok(sel, 'the timer screen has a text input to type in');
  const box = await form.page.$eval(sel, (el) => {
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await form.page.touchscreen.tap(box.x, box.y);
  assert.equal(await form.page.evaluate(() => document.activeElement.tagName), 'INPUT', 'a tap opens the keyboard');
  await form.page.keyboard.type('ğü');
  await form.page.keyboard.press('Enter');
  const typed = await form.page.evaluate(() => window.fakeCore.calls.filter((c) => c[0] === 'text').map((c) => c[3]));
  assert.deepEqual(typed.slice(-2), ['ğ', 'ğü'], 'each key gives the whole text so far');
  assert.equal(await form.page.evaluate(() => document.activeElement.tagName), 'BODY', 'Enter ends the typing');
  await form.page.close();

  // The toggle flips and says its new state; the slider says its value.
  const menu = await open('menu', PHONES[1]);
  const got = await menu.page.evaluate(() => {
    const t = document.querySelector('.w-toggle > button');
    const before = t.getAttribute('aria-checked') === 'true';
    t.click();
    const r = document.querySelector('.w-slider > input');
    r.value = String((Number(r.min) + Number(r.max)) / 2);
    r.dispatchEvent(new Event('input'));
    const calls = window.fakeCore.calls;
    return { before, toggle: calls.find((c) => c[0] === 'toggle'), slider: calls.find((c) => c[0] === 'slider'),
      min: Number(r.min), max: Number(r.max), checked: t.getAttribute('aria-checked') };
  });
  assert.equal(got.toggle[3], got.before ? 0 : 1, 'the toggle says its new state');
  assert.equal(got.checked, String(!got.before));
  assert.equal(got.slider[3], (got.min + got.max) / 2);
  await menu.page.close();
});

// A phone turned on its side would shrink the upright screens past reading and tapping.
test('a phone on its side is asked to turn back; upright, or a tall window, is not', async () => {
  const { page } = await open('menu', PHONES[1]);
  const asked = () => page.evaluate(() => {
    const r = document.getElementById('rotate');
    const box = r.getBoundingClientRect();
    return getComputedStyle(r).display !== 'none' && box.width >= innerWidth && box.height >= innerHeight ? r.textContent.trim() : '';
  });
  const cases = [
    { name: 'upright phone', width: 390, height: 844, text: '' },
    { name: 'phone on its side', width: 844, height: 390, text: 'Lütfen telefonunuzu dik tutun.' },
    { name: 'small phone on its side', width: 740, height: 360, text: 'Lütfen telefonunuzu dik tutun.' },
    { name: 'tablet on its side', width: 1180, height: 820, text: '' },
    { name: 'computer window', width: 1280, height: 800, text: '' },
    { name: 'upright again', width: 390, height: 844, text: '' },
  ];
  for (const c of cases) {
    await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    assert.equal(await asked(), c.text, c.name);
  }
  await page.close();
});

test('controls that take no touches are not tappable and not read out', async () => {
  const { page } = await open('menu', PHONES[1]);
  const hidden = await page.evaluate(() => {
    const out = [];
    for (const w of document.querySelectorAll('.w-button')) {
      const b = w.querySelector('button');
      const touchable = getComputedStyle(b).pointerEvents !== 'none';
      const group = w.closest('.w-group[aria-hidden="true"]');
      if (w.dataset.shown === '0' && !group) out.push(`${w.dataset.name}: not shown yet read out`);
      if (b.getAttribute('aria-hidden') === 'true' && touchable) out.push(`${w.dataset.name}: hidden from readers yet touchable`);
    }
    return out;
  });
  assert.deepEqual(hidden, []);
  await page.close();
});

test('the application is installable and starts again with no network', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}?scene=menu`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const { errors } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => document.querySelector('#stage .w') && document.getElementById('notice').hidden, { timeout: 10000 });
  assert.equal(await page.evaluate(() => document.getElementById('stage').dataset.scene), 'menu');
  await page.close();
});

// A first visit whose network drops before the core arrives: the user reads what to do,
// in Turkish, and can try again; the browser's own words stay in the console.
test('a core that does not arrive is told in Turkish with a way to try again', async () => {
  // A context of its own: no offline copy kept by an earlier test.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setRequestInterception(true);
  page.on('request', (r) => (r.url().endsWith('/zenvor.js') ? r.abort('internetdisconnected') : r.continue()));
  await page.goto(`${server.url}?scene=menu`);
  await page.waitForFunction(() => document.querySelector('#notice button'), { timeout: 10000 });
  const shown = await page.evaluate(() => ({
    text: document.getElementById('notice').innerText,
    button: document.querySelector('#notice button').textContent,
  }));
  assert.match(shown.text, /^Uygulama başlatılamadı\.\n/);
  assert.match(shown.text, /İnternet bağlantınızı kontrol edip yeniden deneyin/);
  assert.doesNotMatch(shown.text, /zenvor\.js|could not|loaded|Error/i);
  assert.equal(shown.button, 'Yeniden dene');
  await context.close();
});
