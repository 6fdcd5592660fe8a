// Keeps the whole site for playing offline, in a cache named by a digest of the site's files
// (written in when the site is built). A visit that finds a new site installs it beside the old;
// the next start, once no page runs the old one, runs the new one and the old cache goes.
'use strict';
const SITE_DIGEST = '@SITE_DIGEST@';
const SITE_FILES = [@SITE_FILES@];
const CACHE_PREFIX = 'flightsim-';
const CACHE = CACHE_PREFIX + SITE_DIGEST;

self.addEventListener('install', (event) => {
  // Straight from the server, never from the browser's HTTP cache, so the copy is all of one build.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(['./', ...SITE_FILES].map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
