// The offline copy of the application: every file of the built shell (page, scripts,
// wasm, assets) cached at install, served from the cache first, so the application
// starts with no network. Requests to the servers are never touched.
// The build writes the list and its version in the next line (web/stamp-shell.mjs).
const SHELL = { version: 'dev', files: [] };
const CACHE = `zenvor-shell-${SHELL.version}`;
const scope = new URL(self.registration.scope);
const shellPaths = new Set(SHELL.files.map((f) => new URL(f, scope).pathname));
const indexPath = new URL('index.html', scope).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(SHELL.files.map((f) => new Request(new URL(f, scope), { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('zenvor-shell-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function cacheFirst(request, path) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(path, { ignoreSearch: true });
  if (hit) return hit;
  return fetch(request);
}

// Settings beside the page may change without a new build: fresh when online.
async function networkFirst(request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(request.url.split('?')[0], response.clone());
    return response;
  } catch (e) {
    const hit = await cache.match(request.url.split('?')[0]);
    if (hit) return hit;
    throw e;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  if (url.pathname === new URL('config.json', scope).pathname) {
    event.respondWith(networkFirst(request));
    return;
  }
  const path = request.mode === 'navigate' && (url.pathname === scope.pathname || url.pathname === indexPath)
    ? indexPath : url.pathname;
  if (!shellPaths.has(path)) return;
  event.respondWith(cacheFirst(request, path));
});
