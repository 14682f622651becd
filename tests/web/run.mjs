// The browser build in Debian's headless Chromium, against the native
// headless host: node run.mjs PAGE_FOLDER NATIVE_PROGRAM
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { finishPage } from '../../platform/host/web/finish_page.mjs';
import { servePage } from '../../platform/host/web/serve.mjs';
import { launchBrowser, sleep } from './browser.mjs';
import { decodePng } from './png.mjs';
import { finishedGameStore, firstTopTenName } from './store.mjs';

const [pageFolder, nativeProgram] = process.argv.slice(2).map((path) => resolve(path));
const scratch = mkdtempSync(join(tmpdir(), 'orbshift-web-'));
let server, browser, address;

// Steps of the headless host's scripts, one a string.
const openGameMenu = ['wait 500', 'tap 20 307', 'wait 100'];
const newGame = [...openGameMenu, 'tap 30 195', 'wait 1000'];
const someMoves = ['tap 39 36', 'wait 3000', 'tap 232 68', 'wait 3000', 'tap 39 260', 'wait 3000'];
const openOptions = [...openGameMenu, 'tap 30 240', 'wait 500'];
const choosePlay = ['wait 500', 'tap 200 272', 'wait 1000'];
const demo = [...openGameMenu, 'tap 30 213', 'wait 150000'];
const tapOk = ['tap 224 13', 'wait 500'];

before(async () => {
  server = await servePage(pageFolder);
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The native program on the headless host: its trace lines, screenshot and store file.
function runNative(steps, home) {
  const script = join(scratch, 'script.txt');
  const screenshot = join(scratch, 'native.png');
  writeFileSync(script, steps.join('\n') + '\n');
  const run = spawnSync(nativeProgram, ['--headless', '--home', home, '--script', script, '--trace',
                                        '--screenshot', screenshot], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return {
    lines: run.stdout.split('\n').slice(0, -1),
    pixels: decodePng(readFileSync(screenshot)).pixels,
    store: readFileSync(join(home, 'registry')),
  };
}

// The player's store, or for a headless run the store of its home= in the
// headless runs' own name space (none without a home: that one is in memory).
const PlayerStoreKey = 'orbshift/registry';
function storeKey(query) {
  if (query.headless !== '1') return PlayerStoreKey;
  if (!query.home) return null;
  const escaped = [...Buffer.from(query.home)].map((byte) => {
    const plain = /[A-Za-z0-9-]/.test(String.fromCharCode(byte));
    return plain ? String.fromCharCode(byte) : '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  });
  return `orbshift-headless/home-${escaped.join('')}/registry`;
}

// Every item of the context's local storage, read on a page of the site
// that runs no program.
async function storageOf(context) {
  const page = await context.newPage();
  await page.goto(address + 'page.js');
  await page.waitFor(() => document.readyState === 'complete');
  const items = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
  await page.close();
  return items;
}

// A page of `context` (one browser profile: its local storage) with `query`,
// its store file set to `store` first when given; what it logs is collected.
// `beforeLoad` runs in the page before its scripts.
async function openPage(context, query, store, beforeLoad = null) {
  const page = await context.newPage();
  if (beforeLoad) await page.beforeScripts(beforeLoad);
  if (store) {
    await page.beforeScripts(([key, value]) => localStorage.setItem(key, value), [storeKey(query), store.toString('base64')]);
  }
  await page.goto(address + '?' + new URLSearchParams(query));
  return page;
}

// The canvas, the page's notice and its store file.
async function pageShows(page, query) {
  const shown = await page.evaluate((key) => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return {
      status: orbshiftPage.status,
      rgb: Array.from(rgba.filter((_, i) => i % 4 !== 3)),
      store: localStorage.getItem(key),
      notice: document.getElementById('notice').textContent,
    };
  }, storeKey(query));
  return { ...shown, pixels: Buffer.from(shown.rgb), store: shown.store && Buffer.from(shown.store, 'base64') };
}

// The page on the headless host, run until the program ends.
async function runPage(context, steps, query = {}, store = null) {
  const search = { headless: '1', trace: '1', script: steps.join(';'), ...query };
  const page = await openPage(context, search, store);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
  const shown = await pageShows(page, search);
  await page.close();
  return { ...shown, lines: page.lines, errors: page.errors };
}

function nativeHome(name) {
  const home = join(scratch, name);
  rmSync(home, { recursive: true, force: true });
  return home;
}

// Where two screens differ first, for the failure message.
function firstDifference(a, b) {
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      return `pixel (${(i / 3) % 240}, ${Math.floor(i / 3 / 240)})`;
    }
  }
  return 'nowhere';
}

// A live page runs on real time: waits until its canvas shows `native`'s
// screen (or 10 s have passed), and returns what it shows then.
async function waitForScreen(page, native) {
  let shown;
  for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(50)) {
    shown = await pageShows(page, {});
    if (shown.pixels.equals(native.pixels)) break;
  }
  return shown;
}

function assertSameScreen(page, native) {
  assert.equal(page.pixels.length, native.pixels.length);
  assert.ok(page.pixels.equals(native.pixels), `the screens differ first at ${firstDifference(page.pixels, native.pixels)}`);
}

test('the demo tapped on the title traces as it does natively, line for line', async () => {
  const context = await browser.newContext();
  const page = await runPage(context, demo);
  await context.close();
  const native = runNative(demo, nativeHome('demo'));
  assert.deepEqual(page.errors, []);
  assert.equal(page.status, 0);
  assert.ok(native.lines.length >= 50, `only ${native.lines.length} trace lines`);
  assert.deepEqual(page.lines, native.lines);
});

test('the title, a game in progress and the Options dialog look as they do natively', async (t) => {
  const cases = { title: ['wait 500'], 'game in progress': [...newGame, ...someMoves], options: openOptions };
  for (const [name, steps] of Object.entries(cases)) {
    await t.test(name, async () => {
      const context = await browser.newContext();
      const page = await runPage(context, steps);
      await context.close();
      assertSameScreen(page, runNative(steps, nativeHome(name)));
    });
  }
});

test('a game played, the page reloaded, PLAY shows the same board, score and colours', async () => {
  const context = await browser.newContext();
  const played = await runPage(context, [...newGame, ...someMoves], { home: 'reload' });
  const resumed = await runPage(context, choosePlay, { home: 'reload' });
  await context.close();
  const home = nativeHome('reload');
  const nativePlayed = runNative([...newGame, ...someMoves], home);
  const nativeResumed = runNative(choosePlay, home);
  assert.ok(played.store.equals(nativePlayed.store), 'the saved state differs from the native one');
  assertSameScreen(resumed, nativeResumed);
});

test('taps through the Options dialog change the game type, kept as natively', async () => {
  const quadcolor = [...openOptions, 'tap 62 99', 'wait 100', 'tap 224 13', 'wait 500', 'tap 90 186', 'wait 1000'];
  const context = await browser.newContext();
  const changed = await runPage(context, quadcolor, { home: 'options' });
  await context.close();
  const native = runNative(quadcolor, nativeHome('options'));
  const unchanged = runNative([...openOptions, 'tap 224 13', 'wait 1000'], nativeHome('unchanged'));
  assert.ok(!native.store.equals(unchanged.store), 'choosing Quadcolor kept nothing');
  assert.ok(changed.store.equals(native.store), 'the saved state differs from the native one');
  assertSameScreen(changed, native);
});

test('the name dialog takes typed text, from the script and from the keyboard', async (t) => {
  const reachName = [...choosePlay, ...tapOk];
  await t.test('typed by the script, it shows as natively', async () => {
    const steps = [...reachName, 'type Zo\u00e9 Ann', 'wait 500'];
    const home = nativeHome('name');
    mkdirSync(home);
    writeFileSync(join(home, 'registry'), finishedGameStore(500));
    const context = await browser.newContext();
    const page = await runPage(context, steps, { home: 'name' }, finishedGameStore(500));
    await context.close();
    assertSameScreen(page, runNative(steps, home));
  });
  await t.test('typed on the keyboard of a live page, real or on-screen, it enters the top ten', async () => {
    // The game over's cue sounds too: the tap on PLAY started WebAudio.
    const context = await browser.newContext();
    const query = {};
    const countCues = () => {
      window.cuesStarted = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        window.cuesStarted++;
        return start.apply(this, args);
      };
    };
    const page = await openPage(context, query, finishedGameStore(500), countCues);
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
    const canvas = await page.evaluate(() => JSON.parse(JSON.stringify(document.getElementById('screen').getBoundingClientRect())));
    const tap = (x, y) => page.click(canvas.x + (x + 0.5) * canvas.width / 240, canvas.y + (y + 0.5) * canvas.height / 320);
    const native = (steps) => {
      const home = nativeHome('live');
      mkdirSync(home);
      writeFileSync(join(home, 'registry'), finishedGameStore(500));
      return runNative(steps, home);
    };
    await tap(200, 272);  // PLAY: the game is over at once
    assertSameScreen(await waitForScreen(page, native(choosePlay)), native(choosePlay));
    // The live region reads the game's end out.
    const said = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(said, /Game over/);
    assert.match(said, /Your score is: 500/);
    await tap(224, 13);
    const nameDialog = native(reachName);
    assertSameScreen(await waitForScreen(page, nameDialog), nameDialog);
    const keyboardShown = () => document.activeElement === document.getElementById('keyboard');
    assert.ok(await page.evaluate(keyboardShown), 'the name dialog did not ask for the on-screen keyboard');
    // Hidden, the page takes the focus from the edit, and gives it back when shown.
    const setHidden = (hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    await page.evaluate(setHidden, true);
    await page.waitFor(() => document.activeElement !== document.getElementById('keyboard'), undefined, 5000);
    await page.evaluate(setHidden, false);
    await page.waitFor(keyboardShown, undefined, 5000);
    await page.type('Ann ');
    await page.insertText('Zo\u00e9');
    await tap(224, 13);
    // The game over saves before the name comes: wait for the entry itself.
    let name = '';
    for (const deadline = Date.now() + 10000; name !== 'Ann Zo\u00e9' && Date.now() < deadline;) {
      await sleep(100);
      const store = await page.evaluate((key) => localStorage.getItem(key), storeKey(query));
      name = firstTopTenName(Buffer.from(store, 'base64'));
    }
    const keyboardLeft = !(await page.evaluate(keyboardShown));
    const cuesStarted = await page.evaluate(() => window.cuesStarted);
    await context.close();
    assert.deepEqual(page.errors, []);
    assert.ok(cuesStarted >= 1, 'the game over played no cue through WebAudio');
    assert.equal(name, 'Ann Zo\u00e9');
    assert.ok(keyboardLeft, 'the on-screen keyboard stayed after the name dialog');
  });
});

test('from the keys alone: the canvas takes the focus, the cursor plays, the live region reads the move', async () => {
  const context = await browser.newContext();
  const page = await openPage(context, {});
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  const state = () => {
    const canvas = document.getElementById('screen');
    const pixel = (x, y) => Array.from(canvas.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3));
    return {
      focused: document.activeElement === canvas,
      outline: getComputedStyle(canvas).outlineStyle,
      label: canvas.getAttribute('aria-label'),
      live: document.getElementById('status').getAttribute('aria-live'),
      said: document.getElementById('status').textContent,
      // On DEMO's frame and on the bottom launcher beside PLAY (launcher 22).
      demo: pixel(10, 264),
      launcher: pixel(192, 253),
    };
  };
  await page.press('Tab', 9);
  const focused = await page.evaluate(state);
  assert.ok(focused.focused, 'Tab did not give the canvas the focus');
  assert.equal(focused.outline, 'solid');
  assert.match(focused.label, /Orbshift/);
  assert.equal(focused.live, 'polite');
  assert.notDeepEqual(focused.demo, [255, 216, 0]);
  // The cursor's yellow at a canvas pixel, within 5 s.
  const cursorAt = (x, y) => page.waitFor(([px, py]) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(px, py, 1, 1).data;
    return data[0] === 255 && data[1] === 216 && data[2] === 0;
  }, [x, y], 5000);
  await page.press('ArrowRight', 0x27);
  await cursorAt(10, 264);
  await page.press('ArrowRight', 0x27);
  await page.press('Enter', 0x0D);
  // PLAY starts a game (none is saved); the cursor goes to the nearest launcher.
  await sleep(1500);
  await page.press('ArrowDown', 0x28);
  await cursorAt(192, 253);
  await page.press('Enter', 0x0D);
  await page.waitFor(() => document.getElementById('status').textContent !== '', undefined, 10000);
  await page.press('Tab', 9);
  const played = await page.evaluate(state);
  await page.press('Escape', 0x1B);
  const left = await page.evaluate(state);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.match(played.said, /^Score \d+, attempts \d+ of 12, Novice$/);
  assert.ok(played.focused, 'Tab left the game while it plays');
  assert.ok(!left.focused, 'Escape at the top level kept the focus in the canvas');
});

test('F1 shows the rules while the game has the keys, and is the browser\'s once Escape gave them back', async () => {
  const context = await browser.newContext();
  const page = await openPage(context, {});
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  // Whether the page kept each F1 from the browser, seen once its own handler ran.
  await page.evaluate(() => {
    window.keptF1 = [];
    window.addEventListener('keydown', (event) => { if (event.key === 'F1') window.keptF1.push(event.defaultPrevented); });
  });
  await page.press('Tab', 9);
  await page.press('Escape', 0x1B);
  await page.press('F1', 0x70);
  // The player comes back to the game.
  await page.evaluate(() => document.getElementById('screen').focus());
  await page.press('F1', 0x70);
  await page.waitFor(() => document.getElementById('status').textContent.startsWith('Game rules'), undefined, 5000);
  const kept = await page.evaluate(() => window.keptF1);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.deepEqual(kept, [false, true]);
});

test('after a resumed game the live region names its level, by PLAY and by Continue', async (t) => {
  const expertGame = [...openOptions, 'tap 62 193', 'wait 100', ...tapOk, 'tap 90 186', 'wait 1000',
                      'tap 39 36', 'wait 3000', 'tap 232 68', 'wait 3000'];
  const context = await browser.newContext();
  const played = await runPage(context, expertGame, { home: 'level' });
  assert.match(played.lines[0], / level 1 /);
  const resumes = { PLAY: choosePlay, Continue: [...openGameMenu, 'tap 30 177', 'wait 1000'] };
  for (const [name, steps] of Object.entries(resumes)) {
    await t.test(name, async () => {
      const page = await openPage(context, { headless: '1', trace: '1', script: steps.join(';'), home: 'level' });
      await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
      const said = await page.evaluate(() => document.getElementById('status').textContent);
      await page.close();
      assert.deepEqual(page.errors, []);
      assert.match(page.lines[0], /^resume /);
      assert.equal(said, 'Score 0, attempts 6 of 8, Expert');
    });
  }
  await context.close();
});

test('a second tab on the player\'s store says so and never writes it', async () => {
  const context = await browser.newContext();
  const first = await openPage(context, {}, finishedGameStore(500));
  await first.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  const before = await pageShows(first, {});
  const second = await context.newPage();
  await second.goto(address);
  await second.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  const shown = await pageShows(second, {});
  // PLAY ends the saved game at once; its game over would save.
  const canvas = await second.evaluate(() => JSON.parse(JSON.stringify(document.getElementById('screen').getBoundingClientRect())));
  await second.click(canvas.x + 200.5 * canvas.width / 240, canvas.y + 272.5 * canvas.height / 320);
  await sleep(1500);
  await second.close();
  const after = await pageShows(first, {});
  await context.close();
  assert.equal(before.notice, '');
  assert.match(shown.notice, /open in another tab/);
  assert.deepEqual(second.errors.length, 1);
  assert.match(second.errors[0], /another orbshift owns orbshift/);
  assert.deepEqual(after.store, before.store);
});

test('no link reaches the player\'s store: a headless run keeps to a store of its own', async (t) => {
  const played = [...choosePlay, ...tapOk, 'type Eve', ...tapOk, 'wait 1000', ...openOptions, 'tap 62 99', 'wait 100', ...tapOk];
  const cases = {
    'no home': {},
    'an empty home, as none': { home: '' },
    'the player\'s store\'s name': { home: 'orbshift' },
    'a path-like home': { home: '../orbshift/' },
    'a slash': { home: '/' },
  };
  for (const [name, query] of Object.entries(cases)) {
    await t.test(name, async () => {
      const context = await browser.newContext();
      const seeded = await openPage(context, {}, finishedGameStore(500));
      await seeded.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
      await seeded.close();
      const before = await storageOf(context);
      const run = await runPage(context, played, query);
      const after = await storageOf(context);
      await context.close();
      assert.deepEqual(run.errors, []);
      assert.equal(run.status, 0);
      assert.ok(before[PlayerStoreKey], 'the player\'s store was not set up');
      assert.equal(after[PlayerStoreKey], before[PlayerStoreKey]);
      const added = Object.keys(after).filter((key) => !(key in before));
      if (!query.home) assert.deepEqual(added, []);
      else assert.ok(added.includes(storeKey({ headless: '1', ...query })), `the run wrote ${added}`);
    });
  }
});

test('the player\'s page takes no script, trace or store from its address', async () => {
  const context = await browser.newContext();
  const page = await openPage(context, { script: 'tap 200 275;wait 3000;close', trace: '1', home: 'elsewhere' }, finishedGameStore(500));
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  await sleep(1000);
  const shown = await pageShows(page, {});
  await context.close();
  assertSameScreen(shown, runNative(['wait 500'], nativeHome('ignored')));
  assert.equal(shown.status, null);
  assert.deepEqual(page.lines, []);
  assert.equal(page.errors.length, 1);
  assert.match(page.errors[0], /headless=1 runs only: ignored/);
});

test('on a phone the screen takes the largest whole scale, kept sharp, and a touch taps', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.emulatePhone(390, 844, 3);
  await page.goto(address);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  const canvas = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const box = screen.getBoundingClientRect();
    // Layout keeps 1/64 of a CSS pixel: the size to the nearest device pixel.
    return { x: box.x, y: box.y, width: Math.round(box.width * devicePixelRatio),
             height: Math.round(box.height * devicePixelRatio),
             rendering: getComputedStyle(screen).imageRendering };
  });
  // The Game menu, at (20, 307) of the screen: 4 device pixels a screen pixel.
  await page.touch(canvas.x + (20 * 4 + 2) / 3, canvas.y + (307 * 4 + 2) / 3);
  const menu = runNative([...openGameMenu, 'wait 400'], nativeHome('phone'));
  const shown = await waitForScreen(page, menu);
  await context.close();
  assert.deepEqual([canvas.width, canvas.height], [240 * 4, 320 * 4]);
  assert.equal(canvas.rendering, 'pixelated');
  assert.deepEqual(page.errors, []);
  assertSameScreen(shown, menu);
});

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

test('the service worker keeps every file the page loads', () => {
  const worker = readFileSync(join(pageFolder, 'sw.js'), 'utf8');
  const kept = JSON.parse(/^const Files = (.*);$/m.exec(worker)[1]);
  const page = readFileSync(join(pageFolder, 'index.html'), 'utf8');
  // The large icons are the browser's, fetched when it installs the page.
  const loaded = [...page.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^"]+)"/g)].map((match) => match[1])
    .filter((name) => !name.startsWith('icon-'));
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

test('a new build\'s files replace the cached ones on the next visit', async () => {
  const copy = join(scratch, 'next-build');
  mkdirSync(copy);
  for (const name of readdirSync(pageFolder).filter((file) => /\.(html|js|wasm|webmanifest|png|gz)$/.test(file))) {
    copyFileSync(join(pageFolder, name), join(copy, name));
  }
  const served = await servePageLogged(copy);
  const context = await browser.newContext();
  try {
    const page = await openControlledPage(context, served.url);
    const [first] = await page.evaluate(() => caches.keys());
    const index = join(copy, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('</head>', '<meta name="build" content="next">\n</head>'));
    const version = finishPage(copy, new URL('../../platform/host/web/sw.js', import.meta.url).pathname, 'next');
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

test('a replay in the address plays as natively, and the page keeps its game\'s replay beside the store', async () => {
  const steps = [...choosePlay, ...someMoves];
  const home = nativeHome('replayed');
  const played = runNative(steps, home);
  const replay = readFileSync(join(home, 'replays', 'game.orbr'));

  const context = await browser.newContext();
  const query = { headless: '1', trace: '1', script: steps.join(';'), home: 'replayed' };
  const page = await openPage(context, query, null);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
  const replayKey = storeKey(query).replace(/registry$/, 'replays/game.orbr');
  const kept = await page.evaluate((key) => localStorage.getItem(key), replayKey);
  await page.close();
  const watched = await runPage(context, [], { replay: replay.toString('base64url') });
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.ok(kept, 'no replay beside the store in local storage');
  assert.ok(Buffer.from(kept, 'base64').equals(replay), 'the page kept another replay than natively');
  assert.deepEqual(watched.errors, []);
  assert.equal(watched.status, 0);
  assert.deepEqual(watched.lines, played.lines);
});

test('#seed= in the address starts the first new game from that seed', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address + '?' + new URLSearchParams({ headless: '1', trace: '1',
                                                        script: choosePlay.join(';') }) + '#seed=4242');
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.match(page.lines[0] ?? '', /^game seed 4242 type 1 level 0 /);
});

test('the page makes a link to a shared start, whose first new game takes its seed', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  const link = await page.evaluate(() => orbshiftPage.shareStart());
  const notice = (await pageShows(page, {})).notice;
  await context.close();
  const seed = new URL(link).hash.match(/^#seed=(\d+)$/)?.[1];
  assert.ok(seed, link);
  assert.ok(notice.includes(link), notice);

  const shared = await browser.newContext();
  const opened = await shared.newPage();
  await opened.goto(address + '?' + new URLSearchParams({ headless: '1', trace: '1',
                                                          script: choosePlay.join(';') }) + '#seed=' + seed);
  await opened.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
  await shared.close();
  assert.match(opened.lines[0] ?? '', new RegExp(`^game seed ${seed} `));
});

// A player's page of `context`, shown; `tap` taps it at screen pixels.
async function livePage(context, store = null, beforeLoad = null) {
  const page = await openPage(context, {}, store, beforeLoad);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  await placeTaps(page);
  return page;
}

async function placeTaps(page) {
  const canvas = await page.evaluate(() => JSON.parse(JSON.stringify(document.getElementById('screen').getBoundingClientRect())));
  page.canvas = canvas;
  page.at = (x, y) => ({ x: canvas.x + (x + 0.5) * canvas.width / 240, y: canvas.y + (y + 0.5) * canvas.height / 320 });
  page.tap = (x, y) => page.click(page.at(x, y).x, page.at(x, y).y);
}

// Taps of a headless script ('tap X Y' and 'wait MS') on a live page.
async function play(page, steps) {
  for (const step of steps) {
    const [verb, a, b] = step.split(' ');
    if (verb === 'tap') await page.tap(Number(a), Number(b));
    else if (verb === 'wait') await sleep(Number(a));
  }
}

// Waits until the live page's screen stops changing, and returns it.
async function settledScreen(page) {
  let shown = await pageShows(page, {});
  for (const deadline = Date.now() + 15000; Date.now() < deadline;) {
    await sleep(400);
    const next = await pageShows(page, {});
    if (next.pixels.equals(shown.pixels)) return next;
    shown = next;
  }
  return shown;
}

// The page's renderer killed, as a phone discards a tab: it gets no event.
async function crash(page) {
  page.send('Page.crash').catch(() => {});  // answered by no one
  await sleep(1000);
}

function setHidden(hidden) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
  return orbshiftPage.saves;
}

test('a game in progress is kept when the page goes: reloaded, hidden and killed, or its options changed', async (t) => {
  const moves = ['tap 39 36', 'wait 3000', 'tap 232 68', 'wait 3000'];
  await t.test('reloaded mid-game, PLAY shows the same board, score and attempts', async () => {
    const context = await browser.newContext();
    const page = await livePage(context);
    await play(page, [...newGame, ...moves]);
    const played = await settledScreen(page);
    await page.reload();
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
    await play(page, choosePlay);
    const resumed = await settledScreen(page);
    await context.close();
    assert.deepEqual(page.errors, []);
    assertSameScreen(resumed, played);
  });
  await t.test('hidden, then its renderer killed, the game is kept', async () => {
    const context = await browser.newContext();
    const page = await livePage(context);
    await play(page, [...newGame, ...moves]);
    const played = await settledScreen(page);
    const saves = await page.evaluate(setHidden, true);
    await crash(page);
    const again = await livePage(context);
    await play(again, choosePlay);
    const resumed = await settledScreen(again);
    await context.close();
    assert.equal(saves, 1, 'the page did not save as it hid');
    assertSameScreen(resumed, played);
  });
  await t.test('hidden in the middle of a move, the save waits for the move to end', async () => {
    const context = await browser.newContext();
    const page = await livePage(context);
    await play(page, [...newGame, 'tap 39 36', 'wait 3000']);
    await page.tap(232, 68);
    await sleep(100);
    const saves = await page.evaluate(setHidden, true);
    await page.evaluate(setHidden, false);
    const played = await settledScreen(page);
    await crash(page);
    const again = await livePage(context);
    await play(again, choosePlay);
    const resumed = await settledScreen(again);
    await context.close();
    assert.equal(saves, 1);
    assertSameScreen(resumed, played);
  });
  await t.test('an Options change is kept over a reload', async () => {
    const quadcolor = [...openOptions, 'tap 62 99', 'wait 100', ...tapOk, 'wait 1000'];
    const context = await browser.newContext();
    const page = await livePage(context);
    await play(page, quadcolor);
    await page.reload();
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
    await play(page, openOptions);
    const shown = await settledScreen(page);
    await context.close();
    const home = nativeHome('quadcolor');
    runNative([...quadcolor, 'close'], home);
    assertSameScreen(shown, runNative(openOptions, home));
  });
});

// The first top-ten name of the live page's store, once it is `expected`
// (or 10 s have passed).
async function storedName(page, expected) {
  let name = '';
  for (const deadline = Date.now() + 10000; name !== expected && Date.now() < deadline;) {
    await sleep(100);
    const store = await page.evaluate((key) => localStorage.getItem(key), PlayerStoreKey);
    name = store ? firstTopTenName(Buffer.from(store, 'base64')) : '';
  }
  return name;
}

test('a name composed by an input method is stored as committed', async () => {
  const context = await browser.newContext();
  const page = await livePage(context, finishedGameStore(500));
  await play(page, [...choosePlay, 'tap 224 13', 'wait 1000']);
  await page.waitFor(() => document.activeElement === document.getElementById('keyboard'), undefined, 5000);
  for (const text of ['A', 'An', 'Ann']) await page.compose(text);
  await page.insertText('Ann');
  await page.insertText(' ');
  for (const text of ['Z', 'Zo']) await page.compose(text);
  await page.insertText('Zo');
  // A word replaced as a phone's correction does: the two letters go once.
  for (const text of ['x', 'xy']) await page.compose(text);
  await page.insertText('xy');
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
  await page.tap(224, 13);
  const name = await storedName(page, 'Ann Zo');
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.equal(name, 'Ann Zo');
});

test('storage the browser blocks is told once above the game, and again when the program ends', async () => {
  const context = await browser.newContext();
  const block = () => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
    });
  };
  const page = await livePage(context, null, block);
  // The program says so too, in a message box before the first game: OK.
  await play(page, ['wait 500', 'tap 120 193', 'wait 500', ...newGame, 'tap 39 36', 'wait 3000']);
  const during = await page.evaluate(() => {
    const notice = document.getElementById('notice').getBoundingClientRect();
    const canvas = document.getElementById('screen').getBoundingClientRect();
    return { text: document.getElementById('notice').innerText, visible: notice.height > 0,
             clear: notice.bottom <= canvas.top || notice.top >= canvas.bottom };
  });
  await play(page, [...openGameMenu, 'tap 30 285', 'wait 1000']);  // Exit
  await page.waitFor(() => orbshiftPage.status !== null, undefined, 10000);
  const ended = await page.evaluate(() => document.getElementById('notice').innerText);
  await context.close();
  assert.match(during.text, /cannot be saved: this browser blocks storage/);
  assert.ok(during.visible && during.clear, 'the notice is hidden or covers the game');
  assert.match(ended, /ended\. Its state could not be saved/);
});

// Counts the WebAudio cues started, before the page's scripts run.
function countCues() {
  window.cuesStarted = 0;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.cuesStarted++;
    return start.apply(this, args);
  };
}

// A player's page on a phone of `width` x `height` CSS pixels at `ratio`;
// `beforeLoad`, one function or a list, runs before its scripts.
async function phonePage(context, width, height, ratio, store = null, beforeLoad = null) {
  const page = await context.newPage();
  await page.emulatePhone(width, height, ratio);
  for (const script of [beforeLoad ?? []].flat()) await page.beforeScripts(script);
  if (store) await page.beforeScripts(([key, value]) => localStorage.setItem(key, value), [PlayerStoreKey, store.toString('base64')]);
  await page.goto(address);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  await placeTaps(page);
  page.touchAt = (x, y) => page.touch(page.at(x, y).x, page.at(x, y).y);
  return page;
}

test('on a phone', async (t) => {
  await t.test('the first touch sounds its cue', async () => {
    const context = await browser.newContext();
    // As on a phone, sound starts suspended and resumes a while after the tap.
    const phoneAudio = () => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(...args) {
          super(...args);
          this.suspend();
        }
      };
    };
    const page = await phonePage(context, 390, 844, 3, null, [countCues, phoneAudio]);
    await page.touchAt(200, 272);  // PLAY plays its cue
    await page.waitFor(() => window.cuesStarted > 0, undefined, 5000).catch(() => {});
    const cues = await page.evaluate(() => window.cuesStarted);
    await context.close();
    assert.ok(cues >= 1, 'the first touch played no cue');
  });
  await t.test('the canvas lies on whole device pixels, and the page neither scrolls, selects nor opens a menu', async () => {
    const context = await browser.newContext();
    const page = await phonePage(context, 390, 844, 3);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      const style = getComputedStyle(document.body);
      return { left: box.left * devicePixelRatio, top: box.top * devicePixelRatio, width: box.width * devicePixelRatio,
               menuOpens: canvas.dispatchEvent(menu), overscroll: getComputedStyle(document.documentElement).overscrollBehaviorY,
               select: style.userSelect || style.webkitUserSelect,
               viewport: document.querySelector('meta[name=viewport]').content };
    });
    await context.close();
    assert.equal(Math.round(shown.width), 240 * 4);
    for (const edge of [shown.left, shown.top]) assert.ok(Math.abs(edge - Math.round(edge)) < 0.05, `an edge at device pixel ${edge}`);
    assert.equal(shown.menuOpens, false);
    assert.equal(shown.overscroll, 'none');
    assert.equal(shown.select, 'none');
    assert.match(shown.viewport, /viewport-fit=cover/);
  });
  await t.test('a finger dragged up over the rules scrolls them', async () => {
    const context = await browser.newContext();
    const page = await phonePage(context, 390, 844, 3);
    for (const [x, y] of [[60, 307], [75, 245]]) {
      await page.touchAt(x, y);
      await sleep(700);
    }
    // 117 screen pixels up: three notches of three lines.
    await page.drag(page.at(120, 240), page.at(120, 240 - 117 - 10));
    const shown = await settledScreen(page);
    await context.close();
    const lineDown = Array(9).fill(['tap 212 266', 'wait 100']).flat();
    assertSameScreen(shown, runNative(['wait 500', 'tap 60 307', 'wait 500', 'tap 75 245', 'wait 500', ...lineDown], nativeHome('rules')));
  });
  await t.test('the on-screen keyboard shortens the window and the game keeps its scale', async () => {
    const context = await browser.newContext();
    const page = await phonePage(context, 360, 640, 2, finishedGameStore(500));
    await page.touchAt(200, 272);
    await sleep(1500);
    await page.touchAt(224, 13);
    await page.waitFor(() => document.activeElement === document.getElementById('keyboard'), undefined, 5000);
    const before = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 314, deviceScaleFactor: 2, mobile: true });
    await sleep(300);
    const during = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
    await context.close();
    assert.equal(before, 360);
    assert.equal(during, before);
  });
});

test('after Exit the page shows that the game has ended and plays again without a reload', async () => {
  const context = await browser.newContext();
  const page = await livePage(context);
  await play(page, [...newGame, 'tap 39 36', 'wait 3000', ...openGameMenu, 'tap 30 285', 'wait 1000']);
  await page.waitFor(() => orbshiftPage.status !== null, undefined, 10000);
  const ended = await page.evaluate(() => ({
    text: document.getElementById('notice').innerText,
    dimmed: getComputedStyle(document.getElementById('screen')).opacity < 1,
  }));
  const saved = (await pageShows(page, {})).store;
  await page.evaluate(() => document.getElementById('notice-action').click());
  await page.waitFor(() => orbshiftPage.firstShownAt !== null, undefined, 10000);
  await play(page, ['wait 500']);
  const again = await settledScreen(page);
  await play(page, [...openGameMenu, 'tap 30 285', 'wait 1000']);
  await page.waitFor(() => orbshiftPage.status !== null, undefined, 10000);
  const afterSecondExit = (await pageShows(page, {})).store;
  await context.close();
  assert.match(ended.text, /Orbshift has ended\.\s*Play again/);
  assert.ok(ended.dimmed, 'the ended game looks as if it still ran');
  assert.deepEqual(page.errors, []);
  assertSameScreen(again, runNative(['wait 500'], nativeHome('again')));
  assert.ok(afterSecondExit.equals(saved), 'the second run did not keep the store it read');
});

test('a second tab learns that the first has closed, and takes its store over when asked', async () => {
  const context = await browser.newContext();
  const first = await livePage(context, finishedGameStore(500));
  const second = await livePage(context);
  const secondNotice = () => document.getElementById('notice').innerText;
  const covered = () => {
    const notice = document.getElementById('notice').getBoundingClientRect();
    const canvas = document.getElementById('screen').getBoundingClientRect();
    return notice.bottom > canvas.top && notice.top < canvas.bottom;
  };
  const before = await second.evaluate(secondNotice);
  const coveredBefore = await second.evaluate(covered);
  await first.close();
  await second.waitFor(() => /has closed/.test(document.getElementById('notice').innerText), undefined, 10000);
  const offer = await second.evaluate(secondNotice);
  await second.evaluate(() => document.getElementById('notice-action').click());
  await second.waitFor(() => orbshiftPage.owner && orbshiftPage.firstShownAt !== null, undefined, 10000);
  await placeTaps(second);
  await play(second, [...choosePlay, ...tapOk]);
  const name = await settledScreen(second);
  await context.close();
  assert.match(before, /open in another tab/);
  assert.equal(coveredBefore, false, 'the notice covers the game');
  assert.match(offer, /has closed/);
  const home = nativeHome('takeover');
  mkdirSync(home);
  writeFileSync(join(home, 'registry'), finishedGameStore(500));
  assertSameScreen(name, runNative([...choosePlay, ...tapOk], home));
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
    const whileLoading = await page.evaluate(() => document.getElementById('loading').innerText);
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
