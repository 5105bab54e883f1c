// The page's offline copy. Every GET of the site goes to the network first,
// so that a new build is seen at once, and what comes back is kept; without
// a network the kept copy answers. Installing keeps the whole site, samples
// included, so that it works offline from the first visit on.
'use strict';

const CACHE = 'vistaro-site';
const SITE = ['./', 'index.html', 'page.js', 'page.css', 'vistaro.js', 'vistaro.wasm', 'manifest.webmanifest',
  'icon.svg', 'icon-192.png', 'icon-512.png', 'samples/index.json'];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(SITE);
    const names = await (await cache.match('samples/index.json')).json();
    await cache.addAll(names.map((name) => `samples/${encodeURIComponent(name)}`));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      // The page under any address (?samples, ?url=...) is the one page.
      const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      if (kept) return kept;
      throw error;
    }
  })());
});
