// Registers the page's service worker (sw.js), which keeps the page's files
// for offline play, once the program's code has arrived: the worker then
// takes its copies from the browser's cache instead of loading them again;
// and says when a new version is ready.
import { page } from './state.js';

let registered = false;
function register() {
  if (registered) return;
  registered = true;
  navigator.serviceWorker.register('sw.js').catch((error) => {
    console.warn('Orbshift will not play offline: ' + error.message);
  });
}

// A new build's worker that takes over from the one this page came with:
// the line above the game says so, and the program's next run loads it.
function updateReady() {
  page.updateReady = true;
  document.getElementById('update').hidden = false;
}

// Only on https or this computer.
if ('serviceWorker' in navigator) {
  if (navigator.serviceWorker.controller) navigator.serviceWorker.addEventListener('controllerchange', updateReady);
  if (!window.PerformanceObserver) {
    addEventListener('load', register);
  } else {
    new PerformanceObserver((entries, observer) => {
      if (entries.getEntries().some((entry) => /\.wasm$/.test(entry.name))) {
        observer.disconnect();
        register();
      }
    }).observe({ type: 'resource', buffered: true });
  }
}
