// The page served as scripts/web serves it, kept offline by its service
// worker, installed, updated to a new build, and what it says while it loads.
//     node serving_offline.mjs PAGE_FOLDER NATIVE_PROGRAM
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { finishPage } from '../../platform/host/web/tools/finish_page.mjs';
import { servePage } from '../../platform/host/web/tools/serve.mjs';
import { decodePng } from './png.mjs';
import {
  address, browser, demo, nativeHome, newGame, openGameMenu, pageFolder, placeTaps, play, runNative, scratch,
} from './support.mjs';

// A server of the page folder under `base`, which lists the requests it answered.
async function servePageLogged(folder, base = '/') {
  const logged = await servePage(folder, 0, base);
  logged.answers = [];
  logged.on('request', (request, response) => {
    response.on('finish', () => logged.answers.push({ url: request.url, status: response.statusCode }));
  });
  logged.url = `http://127.0.0.1:${logged.address().port}${base}`;
  return logged;
}

// One answer of the server: its status, headers and the bytes as sent.
function fetchRaw(url, headers = {}) {
  return new Promise((done, fail) => {
    httpRequest(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

// Opens the live page of `at` in `context`; resolves once its service worker controls it.
async function openControlledPage(context, at) {
  const page = await context.newPage();
  await page.goto(at);
  await page.waitFor(() => navigator.serviceWorker.controller !== null && orbshiftPage.firstShownAt !== null);
  return page;
}

test('the server sends the build\'s .gz files with their validators, from a sub-folder', async () => {
  const base = '/games/orbshift/';
  const served = await servePageLogged(pageFolder, base);
  try {
    const wasm = readFileSync(join(pageFolder, 'orbshift.wasm'));
    const packed = await fetchRaw(served.url + 'orbshift.wasm', { 'Accept-Encoding': 'br, gzip' });
    assert.equal(packed.status, 200);
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.equal(packed.headers['content-type'], 'application/wasm');
    assert.equal(Number(packed.headers['content-length']), packed.body.length);
    assert.ok(packed.body.equals(readFileSync(join(pageFolder, 'orbshift.wasm.gz'))));
    assert.ok(gunzipSync(packed.body).equals(wasm));
    assert.equal(packed.headers['cache-control'], 'no-cache');
    assert.match(packed.headers.etag, /^"[^"]+"$/);
    const again = await fetchRaw(served.url + 'orbshift.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': packed.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    assert.equal(again.headers.etag, packed.headers.etag);
    const plain = await fetchRaw(served.url + 'orbshift.wasm', { 'Accept-Encoding': 'gzip;q=0', 'If-None-Match': packed.headers.etag });
    assert.equal(plain.status, 200, 'the plain file took the gzipped one\'s tag');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.ok(plain.body.equals(wasm));
    assert.equal((await fetchRaw(served.url.slice(0, -1))).headers.location, base);
    for (const outside of ['/orbshift.wasm', `${base}..%2fCMakeCache.txt`, `${base}sw.js.gz`, `${base}program/orbshift.js`]) {
      assert.equal((await fetchRaw(`http://127.0.0.1:${served.address().port}${outside}`)).status, 404, outside);
    }
  } finally {
    served.close();
  }
});

test('a second load of the page is answered 304 for every file', async () => {
  const served = await servePageLogged(pageFolder);
  const context = await browser.newContext();
  try {
    const page = await openControlledPage(context, served.url);
    await page.bypassServiceWorker();
    served.answers.length = 0;
    await page.goto(served.url);
    await page.waitFor(() => orbshiftPage.firstShownAt !== null);
    const urls = served.answers.map((answer) => answer.url);
    for (const file of ['', 'page.js', 'orbshift.js', 'orbshift.wasm']) assert.ok(urls.includes('/' + file), `/${file} not asked for`);
    assert.deepEqual(served.answers.filter((answer) => answer.status !== 304), []);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    served.close();
  }
});

// The files the page loads: what index.html names (the large icons are the
// browser's, fetched when it installs the page) and every module those import.
function loadedFiles() {
  const page = readFileSync(join(pageFolder, 'index.html'), 'utf8');
  const loaded = [...page.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^"]+)"/g)].map((match) => match[1])
    .filter((name) => !name.startsWith('icon-'));
  for (let i = 0; i < loaded.length; i++) {
    if (!loaded[i].endsWith('.js')) continue;
    const script = readFileSync(join(pageFolder, loaded[i]), 'utf8');
    for (const [, name] of script.matchAll(/^import\b[^'"]*['"]\.\/([^'"]+)['"]/gm)) {
      if (!loaded.includes(name)) loaded.push(name);
    }
  }
  return loaded;
}

test('the service worker keeps every file the page loads', () => {
  const worker = readFileSync(join(pageFolder, 'sw.js'), 'utf8');
  const kept = JSON.parse(/^const Files = (.*);$/m.exec(worker)[1]);
  const loaded = loadedFiles();
  assert.ok(loaded.length >= 5, loaded.join(' '));
  assert.deepEqual(loaded.filter((name) => !kept.includes(name)), []);
  assert.ok(kept.includes('orbshift.wasm') && kept.includes('./'));
});

test('offline, a reload of the page in a sub-folder plays the demo as natively', async () => {
  const served = await servePageLogged(pageFolder, '/games/orbshift/');
  const context = await browser.newContext();
  try {
    const page = await openControlledPage(context, served.url);
    served.close();
    served.closeAllConnections();
    await assert.rejects(fetchRaw(served.url));
    await page.goto(served.url + '?' + new URLSearchParams({ headless: '1', trace: '1', script: demo.join(';') }));
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
    assert.deepEqual(page.errors, []);
    assert.deepEqual(page.lines, runNative(demo, nativeHome('offline')).lines);
  } finally {
    await context.close();
  }
});

test('the browser finds nothing that keeps the page from being installed', async () => {
  // Not in a new context: the browser installs nothing from a private one.
  const page = await openControlledPage(browser.defaultContext(), address);
  const errors = await page.installabilityErrors();
  await page.close();
  assert.deepEqual(errors, []);
});

test('the manifest\'s icons have their sizes, and a launcher\'s crop of a maskable one keeps the whole gem', () => {
  const manifest = JSON.parse(readFileSync(join(pageFolder, 'manifest.webmanifest'), 'utf8'));
  const background = Buffer.from(manifest.background_color.slice(1), 'hex');
  assert.deepEqual(manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort(),
                   ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
  for (const icon of manifest.icons) {
    const { width, height, pixels } = decodePng(readFileSync(join(pageFolder, icon.src)));
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    if (icon.purpose !== 'maskable') continue;
    // Outside the central circle of 80 % of the width, where a crop may cut: the background only.
    let gem = 0;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const pixel = pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3);
        const inside = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) <= 0.4 * width;
        if (!pixel.equals(background)) {
          assert.ok(inside, `${icon.src}: the gem reaches (${x}, ${y})`);
          gem++;
        }
      }
    }
    assert.ok(gem > width * height / 5, `${icon.src} shows too little of the gem`);
  }
});

// A copy of the built page served; `next()` turns it into a new build.
async function copiedBuild(name) {
  const copy = join(scratch, name);
  mkdirSync(copy);
  for (const file of readdirSync(pageFolder).filter((file) => /\.(html|js|wasm|webmanifest|png|gz)$/.test(file))) {
    copyFileSync(join(pageFolder, file), join(copy, file));
  }
  const served = await servePageLogged(copy);
  served.next = () => {
    const index = join(copy, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('</head>', '<meta name="build" content="next">\n</head>'));
    return finishPage(copy, new URL('../../platform/host/web/worker/sw.js', import.meta.url).pathname, 'next');
  };
  return served;
}

test('a new build\'s files replace the cached ones on the next visit', async () => {
  const served = await copiedBuild('next-build');
  const context = await browser.newContext();
  try {
    const page = await openControlledPage(context, served.url);
    const [first] = await page.evaluate(() => caches.keys());
    const version = served.next();
    await page.goto(served.url);
    await page.waitFor((first) => caches.keys().then((names) => names.length === 1 && names[0] !== first), first);
    await page.goto(served.url);
    await page.waitFor(() => orbshiftPage.firstShownAt !== null);
    const [kept] = await page.evaluate(() => caches.keys());
    const shows = await page.evaluate(() => document.querySelector('meta[name=build]')?.content);
    assert.ok(kept.endsWith(' ' + version), kept);
    assert.equal(shows, 'next');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    served.close();
  }
});

test('a new version found during a game is told above it, and starts with the next game', async () => {
  const served = await copiedBuild('update-told');
  const context = await browser.newContext();
  try {
    const page = await openControlledPage(context, served.url);
    served.next();
    await page.goto(served.url);
    await page.waitFor(() => orbshiftPage.firstShownAt !== null);
    await placeTaps(page);
    await play(page, [...newGame, 'tap 39 36']);
    await page.waitFor(() => !document.getElementById('update').hidden, undefined, 10000).catch(() => {});
    const during = await page.evaluate(() => ({
      told: !document.getElementById('update').hidden && document.getElementById('update').innerText,
      build: document.querySelector('meta[name=build]')?.content ?? null,
    }));
    await placeTaps(page);  // the line moved the game down
    await play(page, ['wait 3000', ...openGameMenu, 'tap 30 285', 'wait 1000']);  // Exit
    await page.waitFor(() => orbshiftPage.status !== null, undefined, 10000);
    await page.evaluate(() => document.getElementById('notice-action').click());  // Play again
    await page.waitFor(() => document.querySelector('meta[name=build]') && orbshiftPage.firstShownAt !== null, undefined, 10000);
    const after = await page.evaluate(() => ({ told: !document.getElementById('update').hidden }));
    assert.equal(during.told, 'A new version is ready: it starts with your next game.');
    assert.equal(during.build, null, 'the new version came in the middle of the game');
    assert.equal(after.told, false);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    served.close();
  }
});

test('the page says what it is doing while it loads, and what went wrong when it cannot start', async (t) => {
  await t.test('loading', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.beforeScripts(() => {
      window.persistAsked = 0;
      navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(true); };
    });
    await page.send('Network.enable');
    // The program's code held back until the loading line has been seen.
    await page.send('Fetch.enable', { patterns: [{ urlPattern: '*orbshift.wasm' }] });
    const paused = new Promise((resolve) => {
      page.onEvent = (message) => { if (message.method === 'Fetch.requestPaused') resolve(message.params.requestId); };
    });
    await page.goto(address);
    const requestId = await paused;
    const whileLoading = await page.waitFor(() => document.getElementById('loading')?.innerText);
    await page.send('Fetch.continueRequest', { requestId });
    await page.waitFor(() => orbshiftPage.firstShownAt !== null, undefined, 10000);
    const after = await page.evaluate(() => ({ hidden: document.getElementById('loading').hidden, persistAsked: window.persistAsked }));
    await context.close();
    assert.match(whileLoading, /Loading Orbshift/);
    assert.ok(after.hidden, 'the loading line stayed');
    assert.equal(after.persistAsked, 1, 'persistent storage was not asked for');
  });
  const failures = {
    'no WebAssembly': [() => { delete window.WebAssembly; }, null, /does not run WebAssembly/],
    'the code not loaded': [null, '*orbshift.wasm', /orbshift\.wasm\) did not load/],
    'the script not loaded': [null, '*orbshift.js', /orbshift\.js\) did not load/],
  };
  for (const [name, [beforeLoad, blocked, message]] of Object.entries(failures)) {
    await t.test(name, async () => {
      const context = await browser.newContext();
      const page = await context.newPage();
      if (beforeLoad) await page.beforeScripts(beforeLoad);
      if (blocked) {
        await page.send('Network.enable');
        await page.send('Network.setBlockedURLs', { urls: [blocked] });
      }
      await page.goto(address);
      const text = await page.waitFor(() => document.getElementById('loading').className === 'failed' &&
                                            document.getElementById('loading').innerText, undefined, 10000);
      await context.close();
      assert.match(text, message);
    });
  }
});
