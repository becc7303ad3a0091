// The page: loads the core (zenvor.js / zenvor.wasm), gives it the browser's
// platform (BRIDGE.md §4), draws its scenes and steps it once per animation frame.
import { buildEnv } from './config.js';
import { placeCanvas } from './geometry.js';
import { SceneHistory, browserNav } from './history.js';
import { Renderer } from './render.js';
import { installTestHooks } from './test-hooks.js';
import { Cameras } from './platform/camera.js';
import { DataFolder } from './platform/datafs.js';
import { Device } from './platform/device.js';
import { Http } from './platform/http.js';
import { Prefs } from './platform/prefs.js';
import { Push } from './platform/push.js';
import { QrDecoder } from './platform/qr.js';
import { Sealer } from './platform/seal.js';
import { WebViews } from './platform/webview.js';

const QUIT = 2;
const CHANGED = 1;
const MAX_STEP = 0.25;  // seconds: a page that slept does not fire a burst of timers

const log = (text) => console.log(`page: ${text}`);
// The core's files did not arrive (a first visit without network) or did not compile
// (a browser without WebAssembly).
const LOAD_FAILED = 'Uygulamanın dosyaları yüklenemedi. İnternet bağlantınızı kontrol edip yeniden deneyin; '
  + 'sorun sürerse tarayıcınızı güncelleyin.';

function notice(text, { detail = '', button = null } = {}) {
  const box = document.getElementById('notice');
  box.replaceChildren();
  const p = document.createElement('p');
  p.textContent = text;
  box.append(p);
  if (detail) {
    const more = document.createElement('p');
    more.className = 'detail';
    more.textContent = detail;
    box.append(more);
  }
  if (button) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = button.text;
    b.addEventListener('click', button.action);
    box.append(b);
  }
  box.hidden = false;
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error(`${src} could not be loaded`));
    document.head.append(s);
  });
}

async function fetchJson(url) {
  try {
    const r = await fetch(url, { cache: 'no-store' });
    return r.ok ? await r.json() : null;
  } catch {
    return null;
  }
}

function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch((e) => log(`no offline copy: ${e && e.message ? e.message : e}`));
}

// The core's exported calls with the page's values (BRIDGE.md §3, §4 answers).
function coreCalls(M, serial) {
  const str = (name, types, args) => M.ccall(name, null, types, args);
  const heap = () => M.HEAPU8 || new Uint8Array(M.wasmMemory.buffer);
  return {
    heap,
    tap: (id) => str('zenvor_tap', ['number', 'string'], [serial(), id]),
    toggle: (id, on) => str('zenvor_toggle', ['number', 'string', 'number'], [serial(), id, on ? 1 : 0]),
    text: (id, text) => str('zenvor_text', ['number', 'string', 'string'], [serial(), id, text]),
    slider: (id, value) => str('zenvor_slider', ['number', 'string', 'number'], [serial(), id, value]),
    scroll: (id, position) => str('zenvor_scroll', ['number', 'string', 'number'], [serial(), id, position]),
    back: () => M._zenvor_back(),
    viewport: () => M._zenvor_viewport(),
    online: (on) => M._zenvor_online(on ? 1 : 0),
    cameraOpened: (id, w, h, front) => M._zenvor_camera_opened(id, w, h, front ? 1 : 0),
    cameraFailed: (id, code, message) => str('zenvor_camera_failed', ['number', 'number', 'string'], [id, code, message]),
    cameraClosed: (id) => M._zenvor_camera_closed(id),
    cameraBuffer: (id, w, h) => M._zenvor_camera_buffer(id, w, h),
    cameraFrame: (id, w, h) => M._zenvor_camera_frame(id, w, h),
    httpDone(id, status, body, error) {
      const at = M._malloc(Math.max(1, body.length));
      try {
        heap().set(body, at);
        str('zenvor_http_done', ['number', 'number', 'number', 'number', 'string'], [id, status, at, body.length, error]);
      } finally {
        M._free(at);
      }
    },
    credentialStored: (key, ok) => str('zenvor_credential_stored', ['string', 'number'], [key, ok ? 1 : 0]),
    persisted: (ok) => M._zenvor_persisted(ok ? 1 : 0),
    webLoaded: (id, status, url) => str('zenvor_web_loaded', ['number', 'number', 'string'], [id, status, url]),
    webFailed: (id, url) => str('zenvor_web_failed', ['number', 'string'], [id, url]),
    webMessage: (id, url, pageUrl) => str('zenvor_web_message', ['number', 'string', 'string'], [id, url, pageUrl]),
    pushAvailable: (ok, reason) => str('zenvor_push_available', ['number', 'string'], [ok ? 1 : 0, reason]),
    pushToken: (token) => str('zenvor_push_token', ['string'], [token]),
    qrResult: (id, text) => str('zenvor_qr_result', ['number', 'string'], [id, text]),
    picture(id, w, h) {
      const at = M._zenvor_picture(id);
      if (!at) return null;
      return new Uint8ClampedArray(heap().buffer, at, w * h * 4);
    },
  };
}

function fitStage(stage, tree) {
  const [cw, ch] = (tree && tree.canvas) || [1080, 1920];
  const { scale, x, y } = placeCanvas(cw, ch, window.innerWidth, window.innerHeight);
  stage.style.transform = `translate(${x}px, ${y}px) scale(${scale})`;
}

async function boot() {
  const url = new URL(location.href);
  const testing = url.searchParams.get('test') === '1';
  registerServiceWorker();
  notice('Yükleniyor…');
  const stage = document.getElementById('stage');
  const state = { tree: null, frames: 0, flashing: () => false, webFrames: () => [], settled: async () => {}, files: () => [] };
  const streamFor = testing ? installTestHooks(window, state) : (c) => navigator.mediaDevices.getUserMedia(c);

  const { env, problems } = buildEnv(url, await fetchJson('config.json'));
  problems.forEach((p) => console.warn(`page: ${p}`));
  const sealer = await Sealer.open({ log });

  const platform = {};
  let M;
  try {
    await loadScript('zenvor.js');
    M = await globalThis.createZenvor({
      platform,
      locateFile: (path) => path,
      print: (line) => console.log(line),
      printErr: (line) => console.error(line),
    });
  } catch (e) {
    // The browser's own words are for the console; the user is told what to do.
    console.error(e);
    notice('Uygulama başlatılamadı.', { detail: LOAD_FAILED,
      button: { text: 'Yeniden dene', action: () => location.reload() } });
    return;
  }
  const core = coreCalls(M, () => (state.tree ? state.tree.sceneSerial : 0));

  const data = new DataFolder(M.FS, '/data', log);
  data.onWritten = (ok) => core.persisted(ok);
  const prefs = new Prefs();
  const device = new Device({ flash: document.getElementById('flash'), log });
  const http = new Http((id, status, body, error) => core.httpDone(id, status, body, error));
  const cameras = new Cameras({
    opened: core.cameraOpened, failed: core.cameraFailed, closed: core.cameraClosed,
    buffer: core.cameraBuffer, frame: core.cameraFrame, heap: core.heap }, streamFor);
  const webViews = new WebViews({ loaded: core.webLoaded, failed: core.webFailed, message: core.webMessage });
  const push = new Push(env, { available: core.pushAvailable, token: core.pushToken });
  const qr = new QrDecoder({ result: core.qrResult, heap: core.heap }, log);
  state.flashing = () => device.flashing();
  state.webFrames = () => webViews.shown();
  // What a phone's page does when its user leaves it: the data folder written out.
  state.settled = () => {
    data.persist();
    return data.settled();
  };
  state.files = (path) => data.list(path);

  Object.assign(platform, {
    cameraOpen: (id, w, h, fps, front) => cameras.open(id, w, h, fps, front),
    cameraPause: (id, paused) => cameras.pause(id, paused),
    cameraTorch: (id, on) => cameras.torch(id, on),
    cameraClose: (id) => cameras.close(id),
    httpSend: (...a) => http.send(...a),
    httpCancel: (id) => http.cancel(id),
    online: () => navigator.onLine,
    prefGet: (key) => prefs.get(key),
    prefSet: (key, value) => prefs.set(key, value),
    prefRemove: (key) => prefs.remove(key),
    prefFlush: () => {},
    credentialSet: (key, value) => { sealer.set(key, value, core.credentialStored); },
    credentialRemove: (key) => { sealer.remove(key, core.credentialStored); },
    persist: () => data.persist(),
    vibrate: (ms) => device.vibrate(ms),
    keepAwake: (on) => device.keepAwake(Boolean(on)),
    openUrl: (u) => device.openUrl(u),
    screenWidth: () => device.screenWidth(),
    screenHeight: () => device.screenHeight(),
    orientation: () => device.orientation(),
    quit: () => { state.quit = true; },
    webOpen: (id) => webViews.open(id),
    webFrame: (id, x, y, w, h) => webViews.frame(id, x, y, w, h),
    webLoad: (id, u) => webViews.load(id, u),
    webShow: (id, s) => webViews.show(id, s),
    webHide: (id, s) => webViews.hide(id, s),
    webCanGoBack: (id) => webViews.canGoBack(id),
    webBack: (id) => webViews.back(id),
    webForgetBefore: (id, page) => webViews.forgetBefore(id, page),
    webClose: (id) => webViews.close(id),
    pushCheck: () => push.check(),
    pushSubscribe: () => push.subscribe(),
    qrDecode: (id, at, w, h) => qr.decode(id, at, w, h),
    qrClose: (id) => qr.close(id),
  });

  // Storage the browser may not clear under pressure, where it grants that.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  await data.load();
  const credentials = await sealer.unsealAll();
  let started;
  try {
    started = M.ccall('zenvor_start', 'number', ['string'], [JSON.stringify({
      env, dataFolder: '/data', assetsFolder: '/assets', credentials, credentialsProtected: sealer.protected })]);
  } catch (e) {
    started = -1;
    console.error(e);
  }
  if (started !== 0) {
    notice('Uygulama başlatılamadı.', { detail: 'Ayrıntılar tarayıcının konsolunda.',
      button: { text: 'Yeniden dene', action: () => location.reload() } });
    return;
  }
  document.getElementById('notice').hidden = true;

  const renderer = new Renderer(stage, {
    tap: core.tap, toggle: core.toggle, text: core.text, slider: core.slider, scroll: core.scroll,
    pixels: core.picture, imageUrl: (name) => `assets/images/${name}.png`,
  });
  const history = new SceneHistory(browserNav(), core.back);
  window.addEventListener('popstate', (e) => history.popped(e.state && typeof e.state.zenvor === 'number' ? e.state.zenvor : 0));
  window.addEventListener('resize', () => { fitStage(stage, state.tree); core.viewport(); });
  window.addEventListener('online', () => core.online(true));
  window.addEventListener('offline', () => core.online(false));
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') data.persist(); });
  window.addEventListener('pagehide', () => data.persist());
  document.addEventListener('keydown', (e) => {
    // Escape is the back key, as on the desktop; while typing it only ends the typing.
    if (e.key !== 'Escape') return;
    if (document.activeElement && document.activeElement.tagName === 'INPUT') document.activeElement.blur();
    else core.back();
  });
  if (document.fonts) document.fonts.ready.then(() => renderer.refit());
  fitStage(stage, null);

  let last = 0;
  let pending = null;
  // A hidden page gets no animation frames; the outbox still goes out once a second.
  const schedule = () => {
    pending = document.visibilityState === 'hidden'
      ? { timer: setTimeout(() => tick(performance.now()), 1000) }
      : { frame: requestAnimationFrame(tick) };
  };
  document.addEventListener('visibilitychange', () => {
    if (!pending || state.quit) return;
    if (pending.frame !== undefined) cancelAnimationFrame(pending.frame);
    if (pending.timer !== undefined) clearTimeout(pending.timer);
    schedule();
  });
  const tick = (now) => {
    pending = null;
    const seconds = last ? Math.min(Math.max(0, (now - last) / 1000), MAX_STEP) : 1 / 60;
    last = now;
    cameras.pump();
    const flags = M._zenvor_frame(seconds);
    state.frames += 1;
    if (flags & CHANGED) {
      const tree = JSON.parse(M.UTF8ToString(M._zenvor_tree()));
      const canvasChanged = !state.tree || String(state.tree.canvas) !== String(tree.canvas);
      state.tree = tree;
      renderer.render(tree);
      if (canvasChanged) fitStage(stage, tree);
    }
    if (state.tree) history.shown(state.tree.scene, state.tree.sceneSerial);
    if ((flags & QUIT) || state.quit) {
      state.quit = true;
      data.persist();
      notice('Zenvor kapatıldı.', { button: { text: 'Yeniden başlat', action: () => location.reload() } });
      return;
    }
    schedule();
  };
  schedule();
}

boot();
