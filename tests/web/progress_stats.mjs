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
  PlayerStoreKey, assertSameScreen, browser, choosePlay, livePage, nativeHome, nativeProgram, newGame, play, runNative, scratch,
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
  const boxes = await page.evaluate(() => ['stats-panel', 'screen', 'sharing'].map((id) => JSON.parse(JSON.stringify(document.getElementById(id).getBoundingClientRect()))));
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
  const [panel, canvas, controls] = boxes;
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  assert.ok(apart(panel, canvas), 'the panel covers the game');
  assert.ok(apart(panel, controls), 'the panel covers the controls');
});
