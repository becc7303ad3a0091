// The web view as an iframe over the screen. In-page messages arrive by postMessage
// from the framed page; one is taken only from that frame's window, from the origin
// the core loaded into it, and only when it is a zenvor: address.

export function isInPageMessage(text) {
  return typeof text === 'string' && /^zenvor:/i.test(text);
}

// The zenvor: address a message event carries, or null when it is not one to take.
// `frame` is { window, origin } of the iframe the core loaded.
export function acceptMessage(event, frame) {
  if (!frame || event.source !== frame.window || !frame.origin || event.origin !== frame.origin) return null;
  const data = event.data;
  const url = typeof data === 'string' ? data : data && typeof data.url === 'string' ? data.url : null;
  return isInPageMessage(url) ? url : null;
}

export function originOf(url) {
  try {
    const u = new URL(url);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.origin : '';
  } catch {
    return '';
  }
}

// hooks: loaded(id, status, url), message(id, url, pageUrl); pixelRatio() turns
// screen pixels into CSS pixels.
export class WebViews {
  constructor(hooks, { root = document.body, pixelRatio = () => globalThis.devicePixelRatio || 1 } = {}) {
    this.hooks = hooks;
    this.root = root;
    this.pixelRatio = pixelRatio;
    this.views = new Map();
    globalThis.addEventListener('message', (event) => this.onMessage(event));
  }

  open(id) {
    const iframe = document.createElement('iframe');
    iframe.className = 'webview';
    iframe.title = 'Zenvor';
    // Scripts and forms run; the page can neither take the application's tab away nor
    // open other windows. Without popups or top navigation a sandboxed frame also may
    // not hand zenvor: addresses to the system (no "open with" prompt over the app):
    // they reach the app by postMessage only.
    iframe.setAttribute('sandbox', 'allow-scripts allow-forms allow-same-origin');
    iframe.referrerPolicy = 'strict-origin-when-cross-origin';
    const view = { iframe, origin: '', url: '' };
    iframe.addEventListener('load', () => {
      if (!view.url) return;  // the empty first document
      this.hooks.loaded(id, 0, this.readableUrl(view) || view.url);
    });
    this.views.set(id, view);
    this.root.append(iframe);
  }

  readableUrl(view) {
    try {
      const href = view.iframe.contentWindow.location.href;
      return href && href !== 'about:blank' ? href : '';
    } catch {
      return '';  // another origin: the frame's address cannot be read
    }
  }

  frame(id, x, y, w, h) {
    const view = this.views.get(id);
    if (!view) return;
    const k = this.pixelRatio();
    Object.assign(view.iframe.style, { left: `${x / k}px`, top: `${y / k}px`, width: `${w / k}px`, height: `${h / k}px` });
  }

  load(id, url) {
    const view = this.views.get(id);
    if (!view) return;
    view.url = url;
    view.origin = originOf(url);
    view.iframe.src = url;
  }

  show(id, seconds, on = true) {
    const view = this.views.get(id);
    if (!view) return;
    view.iframe.style.transitionDuration = `${Math.max(0, seconds)}s`;
    view.iframe.classList.toggle('shown', on);
  }

  hide(id, seconds) {
    this.show(id, seconds, false);
  }

  canGoBack(id) {
    const view = this.views.get(id);
    try {
      const nav = view && view.iframe.contentWindow.navigation;
      return Boolean(nav && nav.canGoBack);
    } catch {
      return false;
    }
  }

  back(id) {
    const view = this.views.get(id);
    try {
      if (view && this.canGoBack(id)) view.iframe.contentWindow.navigation.back();
    } catch {
      // another origin: nothing to do
    }
  }

  close(id) {
    const view = this.views.get(id);
    if (!view) return;
    view.iframe.remove();
    this.views.delete(id);
  }

  // Every frame's shown page, for the flow runner.
  shown() {
    return [...this.views.values()].filter((v) => v.iframe.classList.contains('shown')).map((v) => v.iframe);
  }

  onMessage(event) {
    for (const [id, view] of this.views) {
      const url = acceptMessage(event, { window: view.iframe.contentWindow, origin: view.origin });
      if (url === null) continue;
      this.hooks.message(id, url, this.readableUrl(view) || `${event.origin}/`);
      return;
    }
  }
}
