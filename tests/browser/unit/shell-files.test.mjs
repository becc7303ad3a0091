// The installed shell: the service worker's list covers every file but itself, and its
// version moves with any file; the test server never serves outside its folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { fileFor } from '../lib/static-server.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const STAMP = join(ROOT, 'web', 'stamp-shell.mjs');

function stamped(app) {
  execFileSync('node', [STAMP, app], { stdio: 'ignore' });
  const line = readFileSync(join(app, 'sw.js'), 'utf8').match(/^const SHELL = (.*);$/m);
  return JSON.parse(line[1]);
}

test('the service worker lists every file of the app and a version of their contents', () => {
  const app = mkdtempSync(join(tmpdir(), 'zenvor-shell-'));
  mkdirSync(join(app, 'js'));
  writeFileSync(join(app, 'sw.js'), readFileSync(join(ROOT, 'web', 'sw.js')));
  for (const f of ['index.html', 'zenvor.wasm', 'js/main.js', 'config.json', 'zenvor.js.map']) writeFileSync(join(app, f), f);
  const first = stamped(app);
  assert.deepEqual(first.files, ['./', 'index.html', 'js/main.js', 'zenvor.wasm'],
    'the worker itself, the settings beside the page and source maps stay out');
  assert.equal(stamped(app).version, first.version, 'the same files, the same version');
  writeFileSync(join(app, 'zenvor.wasm'), 'a new build');
  assert.notEqual(stamped(app).version, first.version);
});

test('the test server keeps to its folder', () => {
  const root = '/srv/app';
  const cases = [
    ['/app/', '/srv/app/index.html'],
    ['/app/js/main.js', '/srv/app/js/main.js'],
    ['/app/a%20b.png', '/srv/app/a b.png'],
    ['/app/../etc/passwd', null],
    ['/app/%2e%2e/etc/passwd', null],
    ['/app/..%2fetc', null],
    ['/other/x', null],
    ['/app/%zz', null],
  ];
  for (const [path, want] of cases) assert.equal(fileFor(root, '/app/', path), want, path);
});
