// Protected credentials: each value sealed with AES-GCM under a key the browser
// made non-extractable and keeps in IndexedDB, the sealed text in localStorage.
// Page scripts can use the key but never read it out, so a copy of the stored data
// (a backup, another profile, a look at localStorage) does not give the token away;
// anything running inside this page's origin can still unseal it (see docs/browser.md).

export const SEALED_PREFIX = 'zenvor.sealed.';
const DB = 'zenvor-keys';
const STORE = 'keys';
const KEY_NAME = 'credentials';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

async function openKeys(indexedDB) {
  const open = indexedDB.open(DB, 1);
  open.onupgradeneeded = () => open.result.createObjectStore(STORE);
  return request(open);
}

async function loadOrMakeKey(indexedDB, subtle) {
  const db = await openKeys(indexedDB);
  try {
    const found = await request(db.transaction(STORE).objectStore(STORE).get(KEY_NAME));
    if (found) return found;
    const key = await subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
    await request(db.transaction(STORE, 'readwrite').objectStore(STORE).put(key, KEY_NAME));
    return key;
  } finally {
    db.close();
  }
}

export function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

export function fromBase64(text) {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i += 1) out[i] = s.charCodeAt(i);
  return out;
}

// The credential's name is bound into the seal, so a sealed token cannot be passed
// off as the password.
const aad = (name) => new TextEncoder().encode(`zenvor credential ${name}`);

export async function sealText(subtle, key, name, value, random = (b) => crypto.getRandomValues(b)) {
  const iv = random(new Uint8Array(12));
  const sealed = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv, additionalData: aad(name) }, key,
    new TextEncoder().encode(value)));
  const out = new Uint8Array(iv.length + sealed.length);
  out.set(iv);
  out.set(sealed, iv.length);
  return toBase64(out);
}

// The value, or null when the text was not sealed under this key for this name.
export async function unsealText(subtle, key, name, text) {
  try {
    const bytes = fromBase64(text);
    if (bytes.length < 12 + 16) return null;
    const plain = await subtle.decrypt({ name: 'AES-GCM', iv: bytes.subarray(0, 12), additionalData: aad(name) },
      key, bytes.subarray(12));
    return new TextDecoder().decode(plain);
  } catch {
    return null;
  }
}

export class Sealer {
  // `protected` is false where the browser offers no WebCrypto (a plain http page
  // that is not localhost): then nothing is written and values live for this visit.
  static async open({ storage = globalThis.localStorage, indexedDB = globalThis.indexedDB,
    subtle = globalThis.crypto && globalThis.crypto.subtle, log = () => {} } = {}) {
    if (!subtle || !indexedDB || !globalThis.isSecureContext) return new Sealer(storage, null, null, log);
    try {
      return new Sealer(storage, subtle, await loadOrMakeKey(indexedDB, subtle), log);
    } catch (e) {
      log(`credentials: no key store (${e && e.name ? e.name : e}); kept for this visit only`);
      return new Sealer(storage, null, null, log);
    }
  }

  constructor(storage, subtle, key, log) {
    this.storage = storage;
    this.subtle = subtle;
    this.key = key;
    this.log = log;
    this.queue = Promise.resolve();
  }

  get protected() {
    return this.key !== null;
  }

  // Every stored credential that unseals; one that does not is dropped.
  async unsealAll() {
    const out = {};
    if (!this.protected) return out;
    const names = [];
    for (let i = 0; i < this.storage.length; i += 1) {
      const k = this.storage.key(i);
      if (k && k.startsWith(SEALED_PREFIX)) names.push(k.slice(SEALED_PREFIX.length));
    }
    for (const name of names) {
      const value = await unsealText(this.subtle, this.key, name, this.storage.getItem(SEALED_PREFIX + name));
      if (value === null) {
        this.log(`credentials: "${name}" could not be unsealed; dropped`);
        this.storage.removeItem(SEALED_PREFIX + name);
      } else {
        out[name] = value;
      }
    }
    return out;
  }

  // Writes happen in the order asked; done(name, ok) after each.
  set(name, value, done = () => {}) {
    this.queue = this.queue.then(async () => {
      if (!this.protected) return done(name, false);
      try {
        this.storage.setItem(SEALED_PREFIX + name, await sealText(this.subtle, this.key, name, value));
        done(name, true);
      } catch {
        done(name, false);
      }
    });
    return this.queue;
  }

  remove(name, done = () => {}) {
    this.queue = this.queue.then(() => {
      try {
        this.storage.removeItem(SEALED_PREFIX + name);
        done(name, true);
      } catch {
        done(name, false);
      }
    });
    return this.queue;
  }
}
