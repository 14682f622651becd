// Registers the page's service worker (sw.js), which keeps the page's files
// for offline play, once the program's code has arrived: the worker then
// takes its copies from the browser's cache instead of loading them again.
'use strict';

(function () {
  if (!('serviceWorker' in navigator)) return;  // only on https or this computer
  var registered = false;
  function register() {
    if (registered) return;
    registered = true;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('Orbshift will not play offline: ' + error.message);
    });
  }
  if (!window.PerformanceObserver) {
    addEventListener('load', register);
    return;
  }
  new PerformanceObserver(function (entries, observer) {
    if (entries.getEntries().some(function (entry) { return /\.wasm$/.test(entry.name); })) {
      observer.disconnect();
      register();
    }
  }).observe({ type: 'resource', buffered: true });
})();
