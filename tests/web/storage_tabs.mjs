// The page's store in local storage: kept when the page goes, never reached
// by a link, a second tab on it, storage the browser refuses, runs after the end.
//     node storage_tabs.mjs PAGE_FOLDER NATIVE_PROGRAM
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { sleep } from './browser.mjs';
import { finishedGameStore } from './store.mjs';
import {
  PlayerStoreKey, address, assertSameScreen, browser, choosePlay, crash, livePage, nativeHome, newGame, openGameMenu, openOptions, openPage, pageShows, placeTaps, play, runNative, runPage, setHidden, settledScreen, storageOf, storeKey, tapOk,
} from './support.mjs';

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
      else {
        // The game it ended is counted beside its own store.
        const own = storeKey({ headless: '1', ...query });
        assert.ok(added.includes(own) && added.includes(own.replace(/registry$/, 'stats')), `the run wrote ${added}`);
      }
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

test('a replay that storage refused is told as such, and the game beside it is kept', async () => {
  const context = await browser.newContext();
  const replaysFull = () => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (/\.orbr$/.test(key)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  };
  const page = await livePage(context, null, replaysFull);
  await play(page, [...newGame, 'tap 39 36', 'wait 3000']);
  const played = await settledScreen(page);
  await page.evaluate(setHidden, true);
  await page.waitFor(() => orbshiftPage.saves > 0, undefined, 5000);
  const notice = await page.evaluate(() => document.getElementById('notice').innerText);
  await page.evaluate(setHidden, false);
  await placeTaps(page);  // the notice moved the game down
  // The program says so too, in a message box: OK, then Exit.
  await play(page, ['wait 500', 'tap 121 200', 'wait 500', ...openGameMenu, 'tap 30 285', 'wait 1000']);
  await page.waitFor(() => orbshiftPage.status !== null, undefined, 10000);
  const ended = await page.evaluate(() => document.getElementById('notice').innerText);
  await page.close();
  const again = await livePage(context);
  await play(again, choosePlay);
  const resumed = await settledScreen(again);
  await context.close();
  assert.match(notice, /^The replay of this game could not be kept: the browser's storage for this site is full\.$/);
  assert.doesNotMatch(ended, /could not be saved/);
  assertSameScreen(resumed, played);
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
