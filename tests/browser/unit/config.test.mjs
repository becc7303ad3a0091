// The settings the page starts the core with: where the servers are.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { buildEnv, isLoopback, serverAddress, SERVER_NAMES } from '../../../web/js/config.js';

const servers = (env) => SERVER_NAMES.map((n) => env[n]);

test('the reference server serving the app at /app/ is every server', () => {
  const { env, problems } = buildEnv(new URL('https://school.example/app/'), null);
  assert.deepEqual(servers(env), Array(4).fill('https://school.example'));
  assert.deepEqual(problems, []);
});

test('a static host gives no server of its own; config.json names them', () => {
  const cases = [
    { url: 'https://static.example/zenvor/', file: null, main: undefined },
    { url: 'https://static.example/zenvor/', file: { env: { ZENVOR_MAIN_URL: 'https://api.example' } }, main: 'https://api.example' },
    { url: 'https://school.example/app/', file: { env: { ZENVOR_MAIN_URL: 'https://api.example' } }, main: 'https://api.example' },
    { url: 'https://static.example/', file: { env: 'not an object' }, main: undefined },
  ];
  for (const c of cases) assert.equal(buildEnv(new URL(c.url), c.file).env.ZENVOR_MAIN_URL, c.main, JSON.stringify(c));
});

test('a name in config.json that is no setting is refused and said', () => {
  const { env, problems } = buildEnv(new URL('https://s.example/'), { env: { PATH: '/bin', zenvor_x: '1', ZENVOR_CAMERA: '0' } });
  assert.equal(env.PATH, undefined);
  assert.equal(env.ZENVOR_CAMERA, '0');
  assert.equal(problems.length, 2);
});

test('the address may point the app at other servers only on this machine', () => {
  const cases = [
    ['http://127.0.0.1:8080/app/?server=http://127.0.0.1:9000', 'http://127.0.0.1:9000', 0],
    ['http://localhost:8080/app/?server=http://127.0.0.1:9000/', 'http://127.0.0.1:9000', 0],
    // A link from a stranger must not send a signed-in user's token elsewhere.
    ['https://school.example/app/?server=https://evil.example', 'https://school.example', 1],
    ['https://school.example/app/?env.ZENVOR_MAIN_URL=https://evil.example', 'https://school.example', 1],
    ['http://127.0.0.1/app/?server=ftp://127.0.0.1', 'http://127.0.0.1', 1],
    ['http://127.0.0.1/app/?server=', 'http://127.0.0.1', 1],
    ['http://127.0.0.1/app/?env.ZENVOR_MAIN_URL=http://a.test', 'http://a.test', 0],
  ];
  for (const [url, main, problems] of cases) {
    const got = buildEnv(new URL(url), null);
    assert.equal(got.env.ZENVOR_MAIN_URL, main, url);
    assert.equal(got.problems.length, problems, url);
  }
});

test('loopback hosts and server addresses', () => {
  for (const h of ['localhost', '127.0.0.1', '127.1.2.3', '[::1]']) assert.ok(isLoopback(h), h);
  for (const h of ['127.0.0.1.evil.example', 'example.com', '10.0.0.1', 'localhost.example']) assert.ok(!isLoopback(h), h);
  assert.equal(serverAddress(' https://a.example/base/ '), 'https://a.example/base');
  for (const bad of ['', 'javascript:alert(1)', 'file:///etc', 'not a url', null]) assert.equal(serverAddress(bad), null, String(bad));
});
