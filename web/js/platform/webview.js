// The web view as an iframe over the screen. In-page messages arrive by postMessage
// from the framed page; one is taken only from that frame's window, from the origin
// the core loaded into it, and only when it is a zenvor: address.

// How many load answers' history entries a view keeps for forgetBefore: the core asks
// about the one it has just heard of.
const KEPT_PAGE_ENTRIES = 16;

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

// Whether anything answers at `url`: a frame cannot tell the browser's own error page
// from another site's page, so the address is fetched beside it (no-cors: the answer
// stays unread; only a failure to reach the server at all rejects). True on any answer,
// false on none within `ms`.
export async function reachable(url, { fetchFn = globalThis.fetch, ms = 15000 } = {}) {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), ms);
  try {
    await fetchFn(url, { mode: 'no-cors', cache: 'no-store', credentials: 'omit', redirect: 'follow', signal: stop.signal });
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

// hooks: loaded(id, status, url), failed(id, url) (nothing answered at the address
// loaded), message(id, url, pageUrl); pixelRatio() turns screen pixels into CSS pixels.
export class WebViews {
  constructor(hooks, { root = document.body, pixelRatio = () => globalThis.devicePixelRatio || 1, probe = reachable } = {}) {
    this.hooks = hooks;
    this.probe = probe;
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
    // passOver: the frame's history entries that back skips: a page whose form was sent
    // and every page before it (the sign-in form is not to be seen again by going
    // back, nor sent twice). pages: the load answers given, each one's history entry
    // kept by its number, for the core's forgetBefore.
    const view = { iframe, origin: '', url: '', passOver: new Set(), pages: 0, pageEntries: new Map() };
    iframe.addEventListener('load', () => {
      if (!view.url) return;  // the empty first document
      this.notePage(view);
      this.notePageEntry(view);
      this.hooks.loaded(id, this.readableStatus(view), this.readableUrl(view) || view.url);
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

  // The HTTP status of the frame's page, where the page's origin lets it be read; 0 else.
  readableStatus(view) {
    try {
      const [entry] = view.iframe.contentWindow.performance.getEntriesByType('navigation');
      return entry && entry.responseStatus > 0 ? entry.responseStatus : 0;
    } catch {
      return 0;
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
    const load = (view.loads = (view.loads || 0) + 1);
    this.probe(url).then((ok) => {
      // Only the latest load of a view that is still open is reported.
      if (!ok && this.views.get(id) === view && view.loads === load && this.hooks.failed) this.hooks.failed(id, url);
    });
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

  // The frame's own history (the Navigation API), readable only on the page's origin.
  navigationOf(view) {
    try {
      return (view && view.iframe.contentWindow.navigation) || null;
    } catch {
      return null;  // another origin
    }
  }

  // A page has loaded: watched for a form sent from it.
  notePage(view) {
    const nav = this.navigationOf(view);
    if (!nav) return;
    nav.addEventListener('navigate', (e) => {
      if (!e.formData || e.navigationType === 'traverse' || !nav.currentEntry) return;
      for (const entry of nav.entries().slice(0, nav.currentEntry.index + 1)) view.passOver.add(entry.key);
    });
  }

  // Numbers this load answer and keeps its history entry (the latest few only).
  notePageEntry(view) {
    view.pages += 1;
    const nav = this.navigationOf(view);
    if (nav && nav.currentEntry) view.pageEntries.set(view.pages, nav.currentEntry.key);
    view.pageEntries.delete(view.pages - KEPT_PAGE_ENTRIES);
  }

  // Back stops at the page of the `page`-th load answer (1 = the first): every entry
  // before it is passed over, as if the frame's history began there. The core hears of
  // a load a frame after it, so the frame may have gone on since; those later pages stay.
  forgetBefore(id, page) {
    const view = this.views.get(id);
    const nav = this.navigationOf(view);
    const key = view && view.pageEntries.get(page);
    if (!nav || !key) return;
    const entries = nav.entries();
    const found = entries.findIndex((e) => e.key === key);
    // That page's entry gone (the user went back past it and on elsewhere): the history
    // begins at the page shown.
    const at = found >= 0 ? found : nav.currentEntry.index;
    for (const entry of entries.slice(0, at)) view.passOver.add(entry.key);
  }

  // The entry back goes to: the nearest earlier one not passed over, or null.
  backEntry(view) {
    const nav = this.navigationOf(view);
    if (!nav || !nav.currentEntry) return null;
    const entries = nav.entries();
    for (let i = nav.currentEntry.index - 1; i >= 0; i -= 1) {
      if (entries[i] && !view.passOver.has(entries[i].key)) return entries[i];
    }
    return null;
  }

  canGoBack(id) {
    return this.backEntry(this.views.get(id)) !== null;
  }

  back(id) {
    const view = this.views.get(id);
    const entry = this.backEntry(view);
    if (entry) this.navigationOf(view).traverseTo(entry.key).finished.catch(() => {});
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
