// The offline copy: every file of the game is cached when the service worker installs, and
// answered from the cache from then on, so that the game starts without a network. A new
// build has a new version (the build writes it and the file list below), which replaces the
// cache as a whole.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'bubbletrack-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, {cache: 'reload'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.startsWith('bubbletrack-') && k !== CACHE; })
                           .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page with any query (?seed=…&level=…) is the same file.
  const options = request.mode === 'navigate' ? {ignoreSearch: true} : {};
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, options).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
