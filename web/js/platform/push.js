// Push messages from the browser's push service, where there is one and the server
// gave a key to subscribe with; otherwise the core uses its installation stand-in.

export function pushAvailability(env, nav = globalThis.navigator, win = globalThis) {
  if (!nav || !nav.serviceWorker || !('PushManager' in win)) return { available: false, reason: 'no push service in this browser' };
  if (!env.ZENVOR_PUSH_KEY) return { available: false, reason: 'no push key configured' };
  return { available: true, reason: '' };
}

function keyBytes(base64url) {
  const s = atob(base64url.replace(/-/g, '+').replace(/_/g, '/').padEnd(Math.ceil(base64url.length / 4) * 4, '='));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

export class Push {
  constructor(env, hooks) {
    this.env = env;
    this.hooks = hooks;  // available(ok, reason), token(text)
  }

  check() {
    const { available, reason } = pushAvailability(this.env);
    setTimeout(() => this.hooks.available(available, reason), 0);
  }

  async subscribe() {
    const { available, reason } = pushAvailability(this.env);
    if (!available) return this.hooks.available(false, reason);
    try {
      const registration = await navigator.serviceWorker.ready;
      const subscription = await registration.pushManager.subscribe({
        userVisibleOnly: true, applicationServerKey: keyBytes(this.env.ZENVOR_PUSH_KEY) });
      this.hooks.token(JSON.stringify(subscription));
    } catch (e) {
      this.hooks.available(false, `push subscription refused (${e && e.name ? e.name : e})`);
    }
  }
}
