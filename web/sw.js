// The page's service worker: after one visit the game starts without the network. The page keeps
// every file it fetches in the cache "jigsaw-files" (stages.js); this serves those when the network
// cannot. Stage files are named by their content, so a cached one is served without asking; the page
// itself, its code and the stage list are asked for first, so that a new build is seen at once.
const cacheName = 'jigsaw-files';
const shell = ['./', 'jigsaw.html', 'jigsaw.js', 'jigsaw.wasm', 'stages.json', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(cacheName).then((c) => c.addAll(shell)).catch(() => {}).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(self.clients.claim());
});

async function fromCache(request) {
    const c = await caches.open(cacheName);
    return c.match(request, { ignoreSearch: true });
}

self.addEventListener('fetch', (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin) return;
    if (url.pathname.includes('/stages/')) {
        event.respondWith(fromCache(request).then((hit) => hit || fetch(request)));
        return;
    }
    event.respondWith(fetch(request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            caches.open(cacheName).then((c) => c.put(request, copy)).catch(() => {});
        }
        return response;
    }, () => fromCache(request).then((hit) => hit || Response.error())));
});
