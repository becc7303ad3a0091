// Stored preferences in localStorage, each key under a prefix of its own. Credential
// keys never come here (seal.js keeps them).
export const PREFIX = 'zenvor.pref.';

export class Prefs {
  constructor(storage = globalThis.localStorage) {
    this.storage = storage;
  }
  get(key) {
    try {
      return this.storage.getItem(PREFIX + key);
    } catch {
      return null;
    }
  }
  set(key, value) {
    try {
      this.storage.setItem(PREFIX + key, String(value));
      return true;
    } catch {
      return false;  // storage full or refused (a private window): the value lives no longer
    }
  }
  remove(key) {
    try {
      this.storage.removeItem(PREFIX + key);
    } catch {
      // nothing stored, nothing to remove
    }
  }
}
