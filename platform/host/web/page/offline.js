// Registers the page's service worker (sw.js), which keeps the page's files
// for offline play, once the program's code has arrived: the worker then
// takes its copies from the browser's cache instead of loading them again.
let registered = false;
function register() {
  if (registered) return;
  registered = true;
  navigator.serviceWorker.register('sw.js').catch((error) => {
    console.warn('Orbshift will not play offline: ' + error.message);
  });
}

// Only on https or this computer.
if ('serviceWorker' in navigator) {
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
