// What the page's tests share: the built page and the native program they
// are compared with (node FILE.mjs PAGE_FOLDER NATIVE_PROGRAM), the page
// served and Chromium started once, the native runs, and the pages opened,
// played and read back.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { servePage } from '../../platform/host/web/tools/serve.mjs';
import { launchBrowser, sleep } from './browser.mjs';
import { decodePng } from './png.mjs';

export const [pageFolder, nativeProgram] = process.argv.slice(2).map((path) => resolve(path));
export const scratch = mkdtempSync(join(tmpdir(), 'orbshift-web-'));
export let server, browser, address;

// Steps of the headless host's scripts, one a string.
export const openGameMenu = ['wait 500', 'tap 20 307', 'wait 100'];
export const newGame = [...openGameMenu, 'tap 30 195', 'wait 1000'];
export const someMoves = ['tap 39 36', 'wait 3000', 'tap 232 68', 'wait 3000', 'tap 39 260', 'wait 3000'];
export const openOptions = [...openGameMenu, 'tap 30 240', 'wait 500'];
export const choosePlay = ['wait 500', 'tap 200 272', 'wait 1000'];
export const demo = [...openGameMenu, 'tap 30 213', 'wait 150000'];
export const tapOk = ['tap 224 13', 'wait 500'];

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
export function runNative(steps, home) {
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
export const PlayerStoreKey = 'orbshift/registry';
export function storeKey(query) {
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
export async function storageOf(context) {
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
export async function openPage(context, query, store, beforeLoad = null) {
  const page = await context.newPage();
  if (beforeLoad) await page.beforeScripts(beforeLoad);
  if (store) {
    await page.beforeScripts(([key, value]) => localStorage.setItem(key, value), [storeKey(query), store.toString('base64')]);
  }
  await page.goto(address + '?' + new URLSearchParams(query));
  return page;
}

// The canvas, the page's notice and its store file.
export async function pageShows(page, query) {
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
export async function runPage(context, steps, query = {}, store = null) {
  const search = { headless: '1', trace: '1', script: steps.join(';'), ...query };
  const page = await openPage(context, search, store);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
  const shown = await pageShows(page, search);
  await page.close();
  return { ...shown, lines: page.lines, errors: page.errors };
}

export function nativeHome(name) {
  const home = join(scratch, name);
  rmSync(home, { recursive: true, force: true });
  return home;
}

// Where two screens differ first, for the failure message.
export function firstDifference(a, b) {
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      return `pixel (${(i / 3) % 240}, ${Math.floor(i / 3 / 240)})`;
    }
  }
  return 'nowhere';
}

// A live page runs on real time: waits until its canvas shows `native`'s
// screen (or 10 s have passed), and returns what it shows then.
export async function waitForScreen(page, native) {
  let shown;
  for (const deadline = Date.now() + 10000; Date.now() < deadline; await sleep(50)) {
    shown = await pageShows(page, {});
    if (shown.pixels.equals(native.pixels)) break;
  }
  return shown;
}

export function assertSameScreen(page, native) {
  assert.equal(page.pixels.length, native.pixels.length);
  assert.ok(page.pixels.equals(native.pixels), `the screens differ first at ${firstDifference(page.pixels, native.pixels)}`);
}

// A player's page of `context`, shown; `tap` taps it at screen pixels.
export async function livePage(context, store = null, beforeLoad = null) {
  const page = await openPage(context, {}, store, beforeLoad);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  await placeTaps(page);
  return page;
}

export async function placeTaps(page) {
  const canvas = await page.evaluate(() => JSON.parse(JSON.stringify(document.getElementById('screen').getBoundingClientRect())));
  page.canvas = canvas;
  page.at = (x, y) => ({ x: canvas.x + (x + 0.5) * canvas.width / 240, y: canvas.y + (y + 0.5) * canvas.height / 320 });
  page.tap = (x, y) => page.click(page.at(x, y).x, page.at(x, y).y);
}

// Taps of a headless script ('tap X Y' and 'wait MS') on a live page.
export async function play(page, steps) {
  for (const step of steps) {
    const [verb, a, b] = step.split(' ');
    if (verb === 'tap') await page.tap(Number(a), Number(b));
    else if (verb === 'wait') await sleep(Number(a));
  }
}

// Waits until the live page's screen stops changing, and returns it.
export async function settledScreen(page) {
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
export async function crash(page) {
  page.send('Page.crash').catch(() => {});  // answered by no one
  await sleep(1000);
}

export function setHidden(hidden) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
  return orbshiftPage.saves;
}

// Counts the WebAudio cues started, before the page's scripts run.
export function countCues() {
  window.cuesStarted = 0;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.cuesStarted++;
    return start.apply(this, args);
  };
}

// A player's page on a phone of `width` x `height` CSS pixels at `ratio`;
// `beforeLoad`, one function or a list, runs before its scripts.
export async function phonePage(context, width, height, ratio, store = null, beforeLoad = null) {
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
