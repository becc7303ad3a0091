// HTTP through fetch: the desktop client's time-outs, limit and error texts.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { formOf, Http, statusError } from '../../../web/js/platform/http.js';

function reply(status, chunks, { delayMs = 0 } = {}) {
  return (url, init) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      let i = 0;
      const body = new ReadableStream({
        pull(c) {
          if (i < chunks.length) c.enqueue(new TextEncoder().encode(chunks[i++]));
          else c.close();
        },
      });
      resolve(new Response(body, { status }));
    }, delayMs);
    init.signal.addEventListener('abort', () => { clearTimeout(timer); reject(new DOMException('aborted', 'AbortError')); });
  });
}

function call(fetchImpl, { connect = 1000, total = 2000, max = 100, method = 'GET', parts = '' } = {}) {
  return new Promise((resolve) => {
    const http = new Http((id, status, body, error) => resolve({ id, status, body: new TextDecoder().decode(body), error }), fetchImpl);
    http.send(7, method, 'http://127.0.0.1:1/x', parts, connect, total, max);
  });
}

test('an answer below 400 is no error; 400 and up say their status and keep the body', async () => {
  for (const [status, error] of [[200, ''], [204, ''], [302, ''], [404, 'HTTP 404'], [500, 'HTTP 500']]) {
    assert.equal(statusError(status), error);
  }
  const got = await call(reply(403, ['{"e":', '"no"}']));
  assert.deepEqual(got, { id: 7, status: 403, body: '{"e":"no"}', error: 'HTTP 403' });
});

test('time-outs and the reply limit end a call with the desktop client texts', async () => {
  const cases = [
    { what: 'no connection', fetch: reply(200, ['x'], { delayMs: 500 }), opts: { connect: 50 }, error: 'Connection timed out after 50 milliseconds', status: 0 },
    { what: 'too slow overall', fetch: reply(200, ['x'], { delayMs: 500 }), opts: { connect: 0, total: 60 }, error: 'Operation timed out after 60 milliseconds', status: 0 },
    { what: 'too large', fetch: reply(200, ['12345', '67890']), opts: { max: 8 }, error: 'The reply is larger than 8 bytes', status: 200 },
    { what: 'no network', fetch: () => Promise.reject(new TypeError('Failed to fetch')), opts: {}, error: 'Could not connect: Failed to fetch', status: 0 },
  ];
  for (const c of cases) {
    const got = await call(c.fetch, c.opts);
    assert.equal(got.error, c.error, c.what);
    assert.equal(got.status, c.status, c.what);
  }
});

test('a POST sends its text parts in order; a cancelled call never answers', async () => {
  let seen;
  const got = await call(async (url, init) => { seen = init; return new Response('ok'); },
    { method: 'POST', parts: JSON.stringify([['b', '2'], ['a', '1'], ['b', 'ü']]) });
  assert.equal(got.error, '');
  assert.equal(seen.method, 'POST');
  assert.equal(seen.credentials, 'omit');
  assert.deepEqual([...seen.body.entries()], [['b', '2'], ['a', '1'], ['b', 'ü']]);
  assert.equal(formOf(''), undefined);

  let answered = false;
  const http = new Http(() => { answered = true; }, reply(200, ['x'], { delayMs: 30 }));
  http.send(1, 'GET', 'http://127.0.0.1:1/', '', 1000, 1000, 10);
  http.cancel(1);
  await new Promise((r) => setTimeout(r, 80));
  assert.equal(answered, false);
});
