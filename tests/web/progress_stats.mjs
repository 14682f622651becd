// The player's statistics and progress file on the page: the panel beside
// the game, the progress file carried from the page to the desktop program
// and back, and the files the import refuses.
//     node progress_stats.mjs PAGE_FOLDER NATIVE_PROGRAM
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { finishedGameStore, storedRecord } from './store.mjs';
import {
  assertSameScreen, browser, choosePlay, livePage, nativeHome, nativeProgram, newGame, placeTaps, play, runNative, scratch,
  settledScreen, someMoves, storageOf, tapOk,
} from './support.mjs';

// A saved game that ends as it resumes, with `score`, played to the end of
// its name's dialog on a page of `context`, which then closes.
async function playFinishedGame(context, score) {
  const page = await livePage(context, finishedGameStore(score));
  await play(page, [...choosePlay, ...tapOk]);
  await page.type('Eve');
  await play(page, [...tapOk, 'wait 1000']);
  assert.deepEqual(page.errors, []);
  await page.close();
}

// The open panel as the page shows it: its table's headings and rows, and
// the chart's points with the table a screen reader reads of them.
async function panelShows(page) {
  await page.evaluate(() => {
    if (document.getElementById('stats-panel').hidden) document.getElementById('stats-toggle').click();
  });
  await page.waitFor(() => !document.getElementById('stats-table').hidden);
  return page.evaluate(() => {
    const texts = (rows) => [...rows].map((row) => [...row.cells].map((cell) => cell.textContent));
    const table = document.getElementById('stats-table');
    return {
      headings: texts(table.tHead.rows)[0],
      rows: texts(table.tBodies[0].rows),
      charted: document.getElementById('stats-chart-of').value,
      points: [...document.querySelectorAll('#stats-chart-picture circle')].map((point) => ({
        score: Number(point.dataset.score), date: Number(point.dataset.date), y: Number(point.getAttribute('cy')),
      })),
      readerRows: texts(document.getElementById('stats-chart-data').tBodies[0].rows),
    };
  });
}

const finishGame = [...choosePlay, ...tapOk, 'type Eve', ...tapOk, 'wait 1000'];

// The table `orbshift --stats` prints for the native store in `home`.
function nativeStats(home) {
  const run = spawnSync(nativeProgram, ['--stats', '--home', home], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trimEnd().split('\n').map((line) => line.split(/ {2,}/));
}

// The same games played by the native program, each from its saved state.
function nativeFinishedGames(name, scores) {
  const home = nativeHome(name);
  for (const score of scores) {
    mkdirSync(home, { recursive: true });
    writeFileSync(join(home, 'registry'), finishedGameStore(score));
    runNative(finishGame, home);
  }
  return home;
}

function today() {
  const now = new Date();
  return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
}

function dateText(date) {
  const digits = String(date);
  return `${digits.slice(0, 4)}-${digits.slice(4, 6)}-${digits.slice(6)}`;
}

test('the statistics panel after three games shows their numbers and their scores as a chart', async () => {
  const context = await browser.newContext();
  for (const score of [300, 700, 500]) await playFinishedGame(context, score);
  const page = await livePage(context);
  const shown = await panelShows(page);
  await context.close();
  const date = today();
  // The headless host's clock is virtual: its games end on 2000-01-01.
  const [headings, ...rows] = nativeStats(nativeFinishedGames('three', [300, 700, 500]));
  assert.deepEqual(shown.headings, headings);
  assert.deepEqual(shown.rows, rows.map((row) => row.map((cell) => cell.replace('2000-01-01', dateText(date)))));
  assert.deepEqual(rows.map((row) => row.slice(3, 6)), [['3', '700', '500']]);
  assert.equal(shown.charted, 'Unicolor, Novice');
  assert.deepEqual(shown.points.map(({ score, date: day }) => [score, day]), [[300, date], [700, date], [500, date]]);
  const [low, high, middle] = shown.points.map((point) => point.y);
  assert.ok(high < middle && middle < low, `the line does not follow the scores: ${[low, high, middle]}`);
  assert.deepEqual(shown.readerRows, [['1', '300', dateText(date)], ['2', '700', dateText(date)], ['3', '500', dateText(date)]]);
});

test('the chart\'s labels lie inside it whatever the scores\' width', async () => {
  const context = await browser.newContext();
  for (const score of [578100, 1156400]) await playFinishedGame(context, score);
  const page = await livePage(context);
  await panelShows(page);
  const labels = await page.evaluate(() => [...document.querySelectorAll('#stats-chart-picture text')].map((label) => {
    const box = label.getBBox();
    return { text: label.textContent, left: box.x, right: box.x + box.width };
  }));
  const axis = await page.evaluate(() => Number(document.querySelector('#stats-chart-picture line').getAttribute('x1')));
  await context.close();
  assert.deepEqual(labels.map((label) => label.text).slice(0, 2), ['1156400', '0']);
  for (const label of labels) {
    assert.ok(label.left >= 0 && label.right <= 240, `"${label.text}" lies at ${label.left}..${label.right} of 240`);
  }
  assert.ok(labels[0].right < axis, `the top score's label reaches the axis at ${axis}`);
});

// The player's saved state in a page's context, by file name: the store
// file, its replays and its statistics; not the copies of the store that an
// import keeps and that each start of the program renews (registry.last).
async function storeItems(context) {
  const copies = ['orbshift/registry.before-import', 'orbshift/registry.last'];
  const items = await storageOf(context);
  return Object.fromEntries(Object.entries(items)
    .filter(([key]) => key.startsWith('orbshift/') && !copies.includes(key))
    .map(([key, value]) => [key.slice('orbshift/'.length), Buffer.from(value, 'base64')]));
}

function nativeReplays(home) {
  const folder = join(home, 'replays');
  return Object.fromEntries(readdirSync(folder).sort().map((name) => [`replays/${name}`, readFileSync(join(folder, name))]));
}

function pageReplays(items) {
  return Object.fromEntries(Object.keys(items).filter((key) => key.startsWith('replays/')).sort().map((key) => [key, items[key]]));
}

// The file chosen in "Import progress"; resolves with the line the page then shows.
async function importOnPage(page, name, bytes) {
  const before = await page.evaluate(() => document.getElementById('notice-text').textContent);
  await page.evaluate(([fileName, encoded]) => {
    const input = document.getElementById('import-file');
    const chosen = new DataTransfer();
    chosen.items.add(new File([Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0))], fileName));
    input.files = chosen.files;
    input.dispatchEvent(new Event('change'));
  }, [name, bytes.toString('base64')]);
  await page.waitFor((line) => {
    const now = document.getElementById('notice-text').textContent;
    return now !== line && now.startsWith(name) && orbshiftPage.running;
  }, before);
  return page.evaluate(() => document.getElementById('notice-text').textContent);
}

function runProgram(args) {
  const run = spawnSync(nativeProgram, args, { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

test('progress exported on the page imports on the desktop and back: tables, replays, statistics and the game equal', async () => {
  const context = await browser.newContext();
  for (const score of [300, 700, 500]) await playFinishedGame(context, score);
  const page = await livePage(context);
  await play(page, [...newGame, ...someMoves]);
  const played = await settledScreen(page);
  const downloads = await context.downloadsTo(scratch);
  await page.evaluate(() => document.getElementById('export-progress').click());
  const file = await downloads.next;
  const exportedStats = await panelShows(page);
  await page.close();
  const onPage = await storeItems(context);
  await context.close();
  assert.match(file.name, /^orbshift-progress-\d{4}-\d{2}-\d{2}\.orbs$/);
  assert.equal(file.name, `orbshift-progress-${dateText(today())}.orbs`);

  const home = nativeHome('imported');
  assert.match(runProgram(['--home', home, '--import', file.path]), /^imported/);
  const desktopStats = nativeStats(home);
  assert.deepEqual(desktopStats, [exportedStats.headings, ...exportedStats.rows]);
  assert.deepEqual(storedRecord(readFileSync(join(home, 'registry'))), storedRecord(onPage.registry));
  assert.deepEqual(nativeReplays(home), pageReplays(onPage));
  const back = join(scratch, 'back.orbs');
  runProgram(['--home', home, '--export', back]);
  assertSameScreen(runNative(choosePlay, home), played);
  assert.deepEqual(nativeStats(home), desktopStats, 'the game carried over counted again as it resumed');

  const fresh = await browser.newContext();
  const again = await livePage(fresh);
  const said = await importOnPage(again, 'back.orbs', readFileSync(back));
  assert.match(said, /^back\.orbs: imported/);
  const importedStats = await panelShows(again);
  assert.deepEqual([importedStats.headings, ...importedStats.rows], desktopStats);
  const imported = await storeItems(fresh);
  assert.deepEqual(storedRecord(imported.registry), storedRecord(onPage.registry));
  assert.deepEqual(pageReplays(imported), pageReplays(onPage));
  assert.match(await importOnPage(again, 'back.orbs', readFileSync(back)), /^back\.orbs: nothing to import/);
  assert.deepEqual(await storeItems(fresh), imported, 'the second import changed the store');
  await placeTaps(again);
  await play(again, choosePlay);
  const resumed = await settledScreen(again);
  assert.deepEqual(again.errors, []);
  await fresh.close();
  assertSameScreen(resumed, played);
});

test('a progress file the import refuses is named so on the page, and the game and store go on untouched', async (t) => {
  const home = nativeFinishedGames('refused', [500]);
  const exported = join(scratch, 'refused.orbs');
  runProgram(['--home', home, '--export', exported]);
  const whole = readFileSync(exported);
  const flipped = Buffer.from(whole);
  flipped[flipped.length >> 1] ^= 0xff;
  const newer = Buffer.from(whole);
  newer[4] = 2;
  const cases = [
    ['a damaged file', flipped, /damaged \(wrong checksum\)/],
    ['a truncated file', whole.subarray(0, whole.length - 40), /truncated/],
    ['the store file itself', readFileSync(join(home, 'registry')), /not an Orbshift progress file/],
    ['a picture', readFileSync(join(scratch, 'native.png')), /not an Orbshift progress file/],
    ['a file of a newer version', newer, /made by a newer Orbshift \(format 2\)/],
  ];
  const context = await browser.newContext();
  await playFinishedGame(context, 500);
  const page = await livePage(context);
  for (const [index, [name, bytes, reason]] of cases.entries()) {
    await t.test(name, async () => {
      const before = await storeItems(context);
      const startedAt = await page.evaluate(() => orbshiftPage.runStartedAt);
      const said = await importOnPage(page, `chosen-${index}.orbs`, bytes);
      assert.match(said, new RegExp(`^chosen-${index}\\.orbs: cannot import: `));
      assert.match(said, reason);
      assert.match(said, /nothing was changed\.$/);
      assert.equal(await page.evaluate(() => orbshiftPage.runStartedAt), startedAt, 'the game was ended');
      assert.deepEqual(await storeItems(context), before);
    });
  }
  await context.close();
});
