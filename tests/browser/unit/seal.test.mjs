// Sealed credentials: readable back only under the same key and for the same name.
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { test } from 'node:test';
import { fromBase64, sealText, toBase64, unsealText } from '../../../web/js/platform/seal.js';

const { subtle } = webcrypto;
const newKey = () => subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
const random = (b) => webcrypto.getRandomValues(b);

test('a sealed value comes back only as what it was sealed as', async () => {
  const key = await newKey();
  const sealed = await sealText(subtle, key, 'token', 'çok gizli ğ', random);
  assert.equal(await unsealText(subtle, key, 'token', sealed), 'çok gizli ğ');
  assert.ok(!sealed.includes('gizli') && !atob(sealed).includes('gizli'), 'nothing of the value in clear');
  const bytes = fromBase64(sealed);
  bytes[bytes.length - 1] ^= 1;
  const cases = [
    ['under another key', await newKey(), 'token', sealed],
    ['passed off as another credential', key, 'password', sealed],
    ['altered', key, 'token', toBase64(bytes)],
    ['cut short', key, 'token', sealed.slice(0, 20)],
    ['no base64', key, 'token', '%%%'],
  ];
  for (const [what, k, name, text] of cases) assert.equal(await unsealText(subtle, k, name, text), null, what);
});

test('each seal takes a fresh nonce', async () => {
  const key = await newKey();
  const a = await sealText(subtle, key, 'token', 'same', random);
  const b = await sealText(subtle, key, 'token', 'same', random);
  assert.notEqual(a, b);
  assert.notDeepEqual(fromBase64(a).subarray(0, 12), fromBase64(b).subarray(0, 12));
});

test('the key cannot be read out', async () => {
  await assert.rejects(subtle.exportKey('raw', await newKey()));
});
