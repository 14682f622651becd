// The browser build in Debian's headless Chromium, against the native
// headless host: node run.mjs PAGE_FOLDER NATIVE_PROGRAM
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { servePage } from '../../platform/host/web/serve.mjs';
import { decodePng } from './png.mjs';

const [pageFolder, nativeProgram] = process.argv.slice(2).map((path) => resolve(path));
const scratch = mkdtempSync(join(tmpdir(), 'orbshift-web-'));
let server, browser, address;

// Steps of the headless host's scripts, one a string.
const openGameMenu = ['wait 500', 'tap 20 307', 'wait 100'];
const newGame = [...openGameMenu, 'tap 30 195', 'wait 1000'];
const someMoves = ['tap 39 36', 'wait 3000', 'tap 232 68', 'wait 3000', 'tap 39 260', 'wait 3000'];
const openOptions = [...openGameMenu, 'tap 30 240', 'wait 500'];
const choosePlay = ['wait 500', 'tap 200 272', 'wait 1000'];

before(async () => {
  server = await servePage(pageFolder);
  address = `http://127.0.0.1:${server.address().port}/`;
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({ executablePath, args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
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

// The page on the headless host in `context` (one browser profile: its local
// storage), run until the program ends.
async function runPage(context, steps, query = {}) {
  const page = await context.newPage();
  const lines = [], errors = [];
  page.on('console', (message) => (message.type() === 'log' ? lines : errors).push(message.text()));
  page.on('pageerror', (error) => errors.push(String(error)));
  const search = new URLSearchParams({ headless: '1', trace: '1', script: steps.join(';'), ...query });
  await page.goto(address + '?' + search);
  await page.waitForFunction(() => orbshiftPage.status !== null, null, { timeout: 60000 });
  const storeKey = 'orbshift' + (query.home ? '/' + query.home : '') + '/registry';
  const shown = await page.evaluate((storeKey) => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return {
      status: orbshiftPage.status,
      rgb: Array.from(rgba.filter((_, i) => i % 4 !== 3)),
      store: localStorage.getItem(storeKey),
      notice: document.getElementById('notice').textContent,
    };
  }, storeKey);
  await page.close();
  return { ...shown, lines, errors, pixels: Buffer.from(shown.rgb), store: shown.store && Buffer.from(shown.store, 'base64') };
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

function assertSameScreen(page, native) {
  assert.equal(page.pixels.length, native.pixels.length);
  assert.ok(page.pixels.equals(native.pixels), `the screens differ first at ${firstDifference(page.pixels, native.pixels)}`);
}

test('the demo tapped on the title traces as it does natively, line for line', async () => {
  const steps = [...openGameMenu, 'tap 30 213', 'wait 150000'];
  const context = await browser.newContext();
  const page = await runPage(context, steps);
  await context.close();
  const native = runNative(steps, nativeHome('demo'));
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
