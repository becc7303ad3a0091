// Chromium from the system, headless, started the same way for every browser test.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

// $ZENVOR_CHROMIUM, else chromium (or chromium-browser, google-chrome) on PATH.
export function findChromium(env = process.env) {
  if (env.ZENVOR_CHROMIUM) return env.ZENVOR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (env.PATH || '').split(delimiter)) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {
        // not here
      }
    }
  }
  return null;
}

export const BASE_FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// extraFlags: e.g. the fake camera's. A fresh profile each time, removed on close.
export async function launch(extraFlags = []) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no Chromium found: install the "chromium" package or set ZENVOR_CHROMIUM');
  const userDataDir = mkdtempSync(join(tmpdir(), 'zenvor-chromium-'));
  const args = [...BASE_FLAGS, `--user-data-dir=${userDataDir}`, ...extraFlags];
  // Chromium refuses to run as root inside its sandbox (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // ZENVOR_CHROMIUM_LOG=1 shows Chromium's own messages (a crash, a refused flag).
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir,
    dumpio: process.env.ZENVOR_CHROMIUM_LOG === '1',
    defaultViewport: null, ignoreDefaultArgs: ['--enable-automation'] });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
