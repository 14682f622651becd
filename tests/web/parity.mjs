// The page against the native headless host: traces, screens and store
// files equal, through the page's input (taps, keys, touches, typed text),
// its live region, replays and shared starts.
//     node parity.mjs PAGE_FOLDER NATIVE_PROGRAM
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { sleep } from './browser.mjs';
import { finishedGameStore, firstTopTenName } from './store.mjs';
import {
  PlayerStoreKey, address, assertSameScreen, browser, choosePlay, countCues, demo, livePage, nativeHome, nativeProgram, newGame, openGameMenu, openOptions, openPage, pageShows, phonePage, play, runNative, runPage, scratch, setHidden, settledScreen, someMoves, storeKey, tapOk, waitForScreen,
} from './support.mjs';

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
  await page.waitFor(() => document.getElementById('status').textContent.startsWith('Score'), undefined, 10000);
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

// The replay a short game made natively, and its trace.
function nativeReplay(name) {
  const home = nativeHome(name);
  const played = runNative([...choosePlay, ...someMoves], home);
  return { bytes: readFileSync(join(home, 'replays', 'game.orbr')), lines: played.lines };
}

// The player's page with `replay` in its address, and a mark that a reload would lose.
async function watchingPage(context, replay, beforeLoad = null) {
  const page = await openPage(context, { replay }, null, beforeLoad);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.runStartedAt !== null);
  await page.evaluate(() => { window.notReloaded = true; });
  return page;
}

// "Play your game": the player's own game in place of the replay, in the same document.
async function playOwnGame(page, button) {
  await page.evaluate((id) => document.getElementById(id).click(), button);
  await page.waitFor(() => orbshiftPage.running && !orbshiftPage.watching && orbshiftPage.firstShownAt !== null, undefined, 10000);
  await play(page, ['wait 500']);
  return { ...(await settledScreen(page)), ...(await page.evaluate(() => ({
    notReloaded: window.notReloaded, search: location.search, barHidden: document.getElementById('replay').hidden,
  }))) };
}

test('a replay link that cannot be read says why, as the verifier does, and offers the player\'s game', async (t) => {
  const { bytes } = nativeReplay('unreadable');
  const flipped = Buffer.from(bytes);
  flipped[20] ^= 1;
  const cases = { garbage: Buffer.from('not a replay at all'), truncated: bytes.subarray(0, 40), flipped };
  const title = runNative(['wait 500'], nativeHome('own-game'));
  for (const [name, file] of Object.entries(cases)) {
    await t.test(name, async () => {
      const saved = join(scratch, name + '.orbr');
      writeFileSync(saved, file);
      const native = spawnSync(nativeProgram, ['--headless', '--replay', saved], { encoding: 'utf8' });
      const reason = native.stderr.trim().replace(/^orbshift: /, '');
      const context = await browser.newContext();
      const page = await watchingPage(context, file.toString('base64url'));
      await page.waitFor(() => orbshiftPage.status !== null, undefined, 10000);
      const told = await page.evaluate(() => ({
        notice: document.getElementById('notice-text').textContent,
        action: document.getElementById('notice-action').textContent,
        barHidden: document.getElementById('replay').hidden,
      }));
      const own = name === 'truncated' ? await playOwnGame(page, 'notice-action') : null;
      await context.close();
      assert.notEqual(native.status, 0);
      assert.match(reason, /^the replay cannot be shown: ./);
      assert.equal(told.notice, reason.charAt(0).toUpperCase() + reason.slice(1) + '.');
      assert.equal(told.action, 'Play your game');
      assert.ok(told.barHidden, 'a replay that cannot be shown still offers its speeds');
      if (own) {
        assert.ok(own.notReloaded && own.search === '' && own.barHidden, JSON.stringify(own));
        assertSameScreen(own, title);
      }
    });
  }
});

test('a watched replay is named with its type, level and score, plays faster when asked, and gives the player\'s game back', async () => {
  const { bytes, lines } = nativeReplay('watched');
  const finalScore = lines.at(-1).match(/ score (\d+) /)[1];
  const moves = lines.filter((line) => line.startsWith('move ')).length;
  // The moves' times, as the program traces them to the page.
  const timeMoves = () => {
    window.moveTimes = [];
    let shown;
    Object.defineProperty(window, 'orbshiftPage', {
      configurable: true,
      get: () => shown,
      set: (page) => {
        const traced = page.traced;
        page.traced = (line) => {
          if (line.startsWith('move ')) window.moveTimes.push(performance.now());
          traced(line);
        };
        shown = page;
      },
    });
  };
  const watch = async (speed) => {
    const context = await browser.newContext();
    const page = await watchingPage(context, bytes.toString('base64url'), timeMoves);
    await page.evaluate((chosen) => document.querySelector(`[data-speed="${chosen}"]`).click(), speed);
    await page.waitFor((count) => window.moveTimes.length === count, moves, 30000);
    const times = await page.evaluate(() => window.moveTimes);
    const named = await page.evaluate(() => document.getElementById('replay-label').textContent);
    return { page, context, named, took: times.at(-1) - times[0] };
  };
  const fast = await watch(4);
  const own = await playOwnGame(fast.page, 'replay-leave');
  await fast.context.close();
  const slow = await watch(1);
  await slow.context.close();
  assert.deepEqual(fast.page.errors, []);
  assert.equal(fast.named, `Replay: Unicolor, Novice, score ${finalScore}`);
  assert.ok(fast.took * 2 < slow.took, `4x took ${fast.took} ms, 1x ${slow.took} ms`);
  assert.ok(own.notReloaded && own.search === '' && own.barHidden, JSON.stringify(own));
  assertSameScreen(own, runNative(['wait 500'], nativeHome('own-after-replay')));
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

test('Share a start uses the system\'s share sheet where there is one, else copies the link and says so', async (t) => {
  const ways = {
    'share sheet': () => {
      navigator.share = (data) => { window.shared = data.url; return Promise.resolve(); };
    },
    copied: () => {
      Object.defineProperty(navigator, 'share', { value: undefined });
      navigator.clipboard.writeText = (text) => { window.shared = text; return Promise.resolve(); };
    },
  };
  for (const [way, setUp] of Object.entries(ways)) {
    await t.test(way, async () => {
      const context = await browser.newContext();
      const page = await livePage(context, null, setUp);
      const button = await page.evaluate(() => JSON.parse(JSON.stringify(document.getElementById('share-start').getBoundingClientRect())));
      await page.click(button.x + button.width / 2, button.y + button.height / 2);
      await page.waitFor(() => window.shared, undefined, 5000);
      const shown = await page.evaluate(() => ({
        shared: window.shared, notice: document.getElementById('notice-text').textContent,
        selectable: getComputedStyle(document.getElementById('notice-text')).userSelect,
      }));
      await context.close();
      assert.match(shown.shared, /#seed=\d+$/);
      assert.ok(shown.notice.includes(shown.shared), shown.notice);
      assert.equal(/Link copied\./.test(shown.notice), way === 'copied', shown.notice);
      assert.equal(shown.selectable, 'text');
    });
  }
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

// A live page at the name dialog of a finished game, its edit taking text.
async function atTheNameDialog(context) {
  const page = await livePage(context, finishedGameStore(500));
  await play(page, [...choosePlay, 'tap 224 13', 'wait 1000']);
  await page.waitFor(() => document.activeElement === document.getElementById('keyboard'), undefined, 5000);
  return page;
}

test('a name composed by an input method is stored as committed', async () => {
  const context = await browser.newContext();
  const page = await atTheNameDialog(context);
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

test('a word left composing shows in the edit as typed, and a tap on ok keeps it', async () => {
  const context = await browser.newContext();
  const page = await atTheNameDialog(context);
  for (const text of ['B', 'Bo', 'Bob']) await page.compose(text);
  const home = nativeHome('composing');
  mkdirSync(home);
  writeFileSync(join(home, 'registry'), finishedGameStore(500));
  const typed = runNative([...choosePlay, ...tapOk, 'type Bob', 'wait 500'], home);
  const shown = await waitForScreen(page, typed);
  await page.tap(224, 13);
  const name = await storedName(page, 'Bob');
  await context.close();
  assert.deepEqual(page.errors, []);
  assertSameScreen(shown, typed);
  assert.equal(name, 'Bob');
});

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
    // Chromium's own autoplay policy: sound only after a user activation.
    const page = await phonePage(context, 390, 844, 3, null, [countCues, phoneAudio]);
    const before = await page.evaluate(() => window.cuesStarted);
    await page.touchAt(200, 272);  // PLAY plays its cue
    await page.waitFor(() => window.cuesStarted > 0, undefined, 5000).catch(() => {});
    const cues = await page.evaluate(() => window.cuesStarted);
    await context.close();
    assert.equal(before, 0);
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
