// The browser benchmark: the reader in headless Chromium and natively on the same
// 720p frames, in one run, with browser / native per frame; then the application's
// cold start to its first screen, and the time from a sheet held still in front of
// the camera to the result on screen.
//   node bench/web/bench_browser.mjs NATIVE_BIN WEB_BUILD
// NATIVE_BIN holds wasm_reader_fixture and reader_timing_native; WEB_BUILD holds
// bin/reader_timing_wasm.{js,wasm} and app/.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, PHONE } from '../../tests/browser/lib/browser.mjs';
import { serveFolder } from '../../tests/browser/lib/static-server.mjs';
import { FlowRunner } from '../../tests/browser/flow/runner.mjs';
import { readFlow } from '../../tests/browser/flow/script.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const [nativeBin, webBuild] = process.argv.slice(2);
if (!nativeBin || !webBuild) {
  console.error('usage: node bench/web/bench_browser.mjs NATIVE_BIN WEB_BUILD');
  process.exit(2);
}
const ROUNDS = 15;

function table(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i]).length)));
  return rows.map((r) => r.map((c, i) => String(c).padEnd(widths[i])).join('  ')).join('\n');
}

async function readerInBrowser(site) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${site.url}reader.html?rounds=${ROUNDS}`);
    await page.waitForFunction(() => window.benchResult !== undefined, { timeout: 600000 });
    const result = await page.evaluate(() => window.benchResult);
    if (result.error) throw new Error(`reader.html: ${result.error}`);
    return result;
  } finally {
    await browser.close();
  }
}

// Navigation to the first scene drawn, on a fresh profile (nothing cached) and again
// with the service worker's copy.
async function coldStart(appUrl) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const times = [];
    for (let visit = 0; visit < 2; ++visit) {
      const t0 = Date.now();
      await page.goto(appUrl, { waitUntil: 'domcontentloaded' });
      await page.waitForSelector('#stage[data-scene]:not([data-scene=""])', { timeout: 30000 });
      times.push(Date.now() - t0);
      await new Promise((r) => setTimeout(r, 1500));  // let the service worker install
    }
    return times;
  } finally {
    await browser.close();
  }
}

// From the scanning screen shown, its camera showing one still sheet, to the result
// panel drawn: the median of a few runs, each on a fresh profile.
async function stillSheetToResult(appUrl, sheetFolder) {
  const steps = readFlow(join(HERE, 'still_sheet.flow'), (name) => (name === 'BENCH_SHEET' ? sheetFolder : process.env[name]));
  const times = [];
  for (let run = 0; run < 3; ++run) {
    const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
    try {
      const url = new URL(appUrl);
      url.searchParams.set('test', '1');
      const runner = new FlowRunner({ browser, appUrl: url.href, shots: tmpdir(), name: 'still_sheet', log: () => {} });
      await runner.open();
      for (const step of steps) {
        const why = await runner.runStep(step);
        if (why !== null) throw new Error(`still sheet: ${step.written}: ${why}`);
      }
      const t0 = Date.now();
      // The result panel is up: with a test its send button, without one (the home
      // screen's "Optik Oku" chooses none) its "Test seçilmedi".
      await runner.page.waitForFunction(() => Array.from(document.querySelectorAll('[data-shown="1"]'))
        .some((e) => (e.dataset.kind === 'button' && e.textContent.includes('Sonucu Gönder')) ||
          (e.dataset.kind === 'label' && e.textContent.includes('Test seçilmedi'))), { polling: 'raf', timeout: 30000 });
      times.push(Date.now() - t0);
    } finally {
      await browser.close();
    }
  }
  times.sort((a, b) => a - b);
  return times;
}

const work = mkdtempSync(join(tmpdir(), 'zenvor-bench-browser-'));
try {
  const fixture = join(work, 'frames');
  execFileSync(join(nativeBin, 'wasm_reader_fixture'), [fixture], { stdio: 'ignore' });
  // Native before and after the browser, averaged: on a shared machine the load may
  // change between the two halves.
  const nativeRun = () => JSON.parse(execFileSync(join(nativeBin, 'reader_timing_native'), [fixture, String(ROUNDS)]).toString());
  const before = nativeRun();
  for (const f of ['reader_timing_wasm.js', 'reader_timing_wasm.wasm']) copyFileSync(join(webBuild, 'bin', f), join(fixture, f));
  copyFileSync(join(HERE, 'reader.html'), join(fixture, 'reader.html'));
  const site = await serveFolder(fixture, '/bench/');
  let browser;
  try {
    browser = await readerInBrowser(site);
  } finally {
    await site.close();
  }
  const after = nativeRun();
  const native = before.map((n) => ({ ...n, ms: (n.ms + after.find((a) => a.name === n.name).ms) / 2 }));
  const rows = [['frame', 'read', 'native ms', 'browser ms', 'browser / native']];
  const ratios = [];
  for (const n of native) {
    const b = browser.find((x) => x.name === n.name);
    if (!b) continue;
    const ratio = b.ms / n.ms;
    ratios.push(ratio);
    rows.push([n.name, n.read === b.read ? (n.read ? 'yes' : 'no') : 'DIFFERS', n.ms.toFixed(2), b.ms.toFixed(2),
      ratio.toFixed(2)]);
  }
  ratios.sort((a, b) => a - b);
  console.log(`ReadSheet per 1280x720 frame, one thread, median of ${ROUNDS} (Chromium headless vs native)`);
  console.log(table(rows));
  console.log(`browser / native: median ${ratios[Math.floor(ratios.length / 2)].toFixed(2)}, ` +
    `worst ${ratios[ratios.length - 1].toFixed(2)} (goal: at most 3)`);

  const app = await serveFolder(join(webBuild, 'app'), '/app/');
  try {
    const [first, again] = await coldStart(`${app.url}index.html`);
    console.log(`cold start to the first screen: ${first} ms on a fresh profile, ${again} ms from the ` +
      'service worker\'s copy (goal: at most 2000 ms)');
    const sheet = join(work, 'sheet');
    execFileSync(join(nativeBin, 'zenvor-form'), ['photo', '--level', 'clean', '--frames', '1', '--seed', '3', '--out', sheet],
      { stdio: 'ignore' });
    const still = await stillSheetToResult(`${app.url}index.html`, sheet);
    console.log(`sheet held still to the result on screen: median ${still[1]} ms of ${still.join(', ')} ms ` +
      '(goal: at most 1000 ms)');
  } finally {
    await app.close();
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
