// Where the page puts the game and its controls: the canvas on whole device
// pixels at every device pixel ratio, and every link and button inside the
// window, apart from the others and from the game, from a small phone to a
// large screen.
//     node page_layout.mjs PAGE_FOLDER NATIVE_PROGRAM
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { sleep } from './browser.mjs';
import { decodePng } from './png.mjs';
import { finishedGameStore } from './store.mjs';
import { address, browser, choosePlay, nativeHome, runNative, someMoves, tapOk } from './support.mjs';

function writeStore(home, store) {
  mkdirSync(home, { recursive: true });
  writeFileSync(join(home, 'registry'), store);
  return home;
}

async function resize(page, width, height, ratio) {
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: width <= 500 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function openAt(query, width, height, ratio, beforeLoad = null) {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (beforeLoad) await page.beforeScripts(...beforeLoad);
  await resize(page, width, height, ratio);
  await page.goto(address + query);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  return { context, page };
}

// The canvas's box in device pixels, and how many of its device pixels show
// another colour than the screen pixel under them.
async function deviceShown(page) {
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { ratio: devicePixelRatio, left: box.left * devicePixelRatio, top: box.top * devicePixelRatio,
             width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
             rgb: Array.from(rgba.filter((_, i) => i % 4 !== 3)) };
  });
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  const screenshot = decodePng(Buffer.from(data, 'base64'));
  const scale = Math.round(shown.width / 240);
  const [left, top] = [Math.round(shown.left), Math.round(shown.top)];
  let wrong = 0;
  for (let y = 0; y < 320 * scale; y++) {
    for (let x = 0; x < 240 * scale; x++) {
      const at = ((top + y) * screenshot.width + left + x) * 3;
      const from = (Math.floor(y / scale) * 240 + Math.floor(x / scale)) * 3;
      for (let channel = 0; channel < 3; channel++) {
        if (Math.abs(screenshot.pixels[at + channel] - shown.rgb[from + channel]) > 2) { wrong++; break; }
      }
    }
  }
  return { ...shown, scale, wrong, rgb: undefined };
}

test('the canvas lies on whole device pixels at every ratio, also once the window changes', async () => {
  const phones = [[390, 844, 3], [360, 640, 3], [393, 851, 2.75], [412, 915, 2.625]];
  const { context, page } = await openAt('', ...phones[0]);
  const seen = [];
  // Back to the first; a window, then zoomed to 125 %: the same device pixels, fewer CSS pixels.
  for (const [width, height, ratio] of [...phones, phones[0], [1280, 800, 1], [1024, 640, 1.25]]) {
    await resize(page, width, height, ratio);
    seen.push([`${width}x${height}@${ratio}`, await deviceShown(page)]);
  }
  await context.close();
  assert.deepEqual(page.errors, []);
  for (const [size, shown] of seen) {
    for (const edge of [shown.left, shown.top]) assert.ok(Math.abs(edge - Math.round(edge)) < 0.01, `${size}: an edge at device pixel ${edge}`);
    assert.ok(Math.abs(shown.width - 240 * shown.scale) < 0.05 && Math.abs(shown.height - 320 * shown.scale) < 0.05, `${size}: ${shown.width} x ${shown.height}`);
    assert.equal(shown.wrong, 0, `${size}: ${shown.wrong} device pixels show another screen pixel`);
  }
});

// Every control's box shown, and the canvas's and the lines' above it, in CSS pixels.
function boxes() {
  const box = (element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    return { name: element.id || element.textContent.trim(), left, top, right, bottom };
  };
  // The board for browsing is for a screen reader, out of sight.
  const controls = [...document.querySelectorAll('button, a, label')]
    .filter((element) => element.getClientRects().length > 0 && !element.closest('#mirror'));
  // What the statistics panel holds shows only inside it: it scrolls.
  const panel = document.getElementById('stats-panel'), panelBox = box(panel);
  const shownPart = (element) => {
    const whole = box(element);
    if (!panel.contains(element)) return whole;
    const part = { ...whole, left: Math.max(whole.left, panelBox.left), top: Math.max(whole.top, panelBox.top),
                   right: Math.min(whole.right, panelBox.right), bottom: Math.min(whole.bottom, panelBox.bottom) };
    return part.left < part.right && part.top < part.bottom ? part : null;
  };
  return { width: innerWidth, height: innerHeight, controls: controls.map(shownPart).filter(Boolean),
           canvas: box(document.getElementById('screen')), above: box(document.getElementById('above')),
           panel: panel.hidden ? null : { ...panelBox, holds: controls.filter((control) => panel.contains(control)).map(box) } };
}

const apart = (a, b) => a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;

test('every link and button lies inside the window, apart from the others and from the game', async (t) => {
  const sizes = [[320, 480], [360, 640], [390, 844], [500, 720], [768, 1024], [1024, 600], [1280, 800], [1920, 1080]];
  const ratios = [1, 2, 2.625, 3];
  const home = nativeHome('layout');
  runNative([...choosePlay, ...someMoves], home);
  const replay = readFileSync(join(home, 'replays', 'game.orbr')).toString('base64url');
  // Statistics of a finished game and of the game in progress, for a panel with a table and a chart.
  runNative([...choosePlay, ...tapOk, 'type Eve', ...tapOk, 'wait 1000'], writeStore(home, finishedGameStore(500)));
  const stats = ([key, value]) => localStorage.setItem(key, value);
  const statsItem = ['orbshift/stats', readFileSync(join(home, 'stats')).toString('base64')];
  // The player's page, a replay watched, whose line above the game has five buttons more,
  // and the statistics panel open beside the game or below it.
  const cases = { player: ['', null], 'replay watched': ['?replay=' + replay, null], 'statistics shown': ['', [stats, statsItem]] };
  for (const [name, [query, beforeLoad]] of Object.entries(cases)) {
    await t.test(name, async () => {
      const { context, page } = await openAt(query, 320, 480, 1, beforeLoad);
      if (beforeLoad) {
        await page.evaluate(() => document.getElementById('stats-toggle').click());
        await page.waitFor(() => !document.getElementById('stats-table').hidden && !document.getElementById('stats-chart').hidden);
      }
      const problems = [];
      for (const ratio of ratios) {
        for (const [width, height] of sizes) {
          await resize(page, width, height, ratio);
          await sleep(50);  // what lies above and below the game observed, the canvas placed again
          const shown = await page.evaluate(boxes);
          const size = `${width}x${height}@${ratio}`;
          for (const control of shown.controls) {
            const inside = control.left >= 0 && control.top >= 0 && control.right <= shown.width && control.bottom <= shown.height;
            if (!inside) problems.push(`${size}: ${control.name} off screen`);
            if (!apart(control, shown.canvas)) problems.push(`${size}: ${control.name} over the game`);
            for (const other of shown.controls) {
              if (other !== control && control.name < other.name && !apart(control, other)) problems.push(`${size}: ${control.name} over ${other.name}`);
            }
          }
          if (!apart(shown.above, shown.canvas)) problems.push(`${size}: the lines above over the game`);
          const { panel } = shown;
          if (panel) {
            const inside = panel.left >= 0 && panel.top >= 0 && panel.right <= shown.width && panel.bottom <= shown.height;
            if (!inside) problems.push(`${size}: the statistics off screen`);
            if (!apart(panel, shown.canvas)) problems.push(`${size}: the statistics over the game`);
            if (!apart(panel, shown.above)) problems.push(`${size}: the statistics over the lines above`);
            const outside = shown.controls.filter((control) => !panel.holds.some((held) => held.name === control.name));
            for (const control of outside) if (!apart(panel, control)) problems.push(`${size}: the statistics over ${control.name}`);
          }
        }
      }
      await context.close();
      assert.deepEqual(page.errors, []);
      assert.deepEqual(problems, []);
    });
  }
});
