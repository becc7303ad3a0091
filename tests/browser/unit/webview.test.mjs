// In-page messages by postMessage: taken only from the frame the core loaded, from its
// origin, and only zenvor: addresses.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { acceptMessage, originOf, reachable } from '../../../web/js/platform/webview.js';

test('which messages the shell takes', () => {
  const frameWindow = {};
  const other = {};
  const frame = { window: frameWindow, origin: 'https://main.example' };
  const cases = [
    ['from the frame, its origin', { source: frameWindow, origin: 'https://main.example', data: 'zenvor://login?token=1' }, 'zenvor://login?token=1'],
    ['the object form', { source: frameWindow, origin: 'https://main.example', data: { url: 'zenvor:qr_cam' } }, 'zenvor:qr_cam'],
    ['the scheme in capitals', { source: frameWindow, origin: 'https://main.example', data: 'ZENVOR://app_exit' }, 'ZENVOR://app_exit'],
    ['another window', { source: other, origin: 'https://main.example', data: 'zenvor://login' }, null],
    ['another origin (a page the frame was sent on to)', { source: frameWindow, origin: 'https://evil.example', data: 'zenvor://login' }, null],
    ['another port', { source: frameWindow, origin: 'https://main.example:8443', data: 'zenvor://login' }, null],
    ['not an in-page message', { source: frameWindow, origin: 'https://main.example', data: 'javascript:alert(1)' }, null],
    ['no text at all', { source: frameWindow, origin: 'https://main.example', data: { url: 5 } }, null],
  ];
  for (const [what, event, want] of cases) assert.equal(acceptMessage(event, frame), want, what);
  assert.equal(acceptMessage({ source: frameWindow, origin: '', data: 'zenvor://x' }, { window: frameWindow, origin: '' }), null,
    'a frame loaded with no web origin takes nothing');
});

test('origins of loaded addresses', () => {
  assert.equal(originOf('https://Main.Example:443/giris?x=1'), 'https://main.example');
  assert.equal(originOf('http://127.0.0.1:8080/'), 'http://127.0.0.1:8080');
  for (const bad of ['about:blank', 'data:text/html,hi', 'zenvor://x', 'nonsense']) assert.equal(originOf(bad), '', bad);
});

// The frame cannot tell the browser's own error page from a page of another site: the
// address is fetched beside it, and only no answer at all counts as unreachable.
test('whether anything answers at a loaded address', async () => {
  const answers = (response) => async () => response;
  const cases = [
    ['an opaque answer (another site)', answers({ type: 'opaque', status: 0 }), true],
    ['an error status of the server\'s own', answers({ type: 'basic', status: 500 }), true],
    ['no connection', async () => { throw new TypeError('Failed to fetch'); }, false],
    ['no answer within the time', (url, { signal }) => new Promise((_, reject) => signal.addEventListener('abort', () => reject(new Error('aborted')))), false],
  ];
  for (const [what, fetchFn, want] of cases) assert.equal(await reachable('https://main.example/login', { fetchFn, ms: 20 }), want, what);
  let asked = null;
  await reachable('https://main.example/login', { fetchFn: async (url, init) => { asked = { url, init }; return {}; } });
  assert.equal(asked.url, 'https://main.example/login');
  assert.equal(asked.init.mode, 'no-cors', 'the answer is never read');
  assert.equal(asked.init.credentials, 'omit');
});
