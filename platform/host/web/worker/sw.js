// The page's service worker: keeps the page's files in a cache named by the
// build's version and serves them from there, so that the page plays offline.
// A new build brings a new version: its worker fetches the new files, takes
// over and deletes the older caches. finish_page.mjs fills in the version
// and the files.
'use strict';

const Version = /* version */ '';
const Files = /* files */ [];
// Copies of the page in other folders of the origin keep caches of their own.
const Prefix = 'orbshift ' + self.registration.scope + ' ';
const Cache = Prefix + Version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache)
    .then((cache) => cache.addAll(Files.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(Prefix) && name !== Cache)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's query (the headless host's options) names no other file.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(Cache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
