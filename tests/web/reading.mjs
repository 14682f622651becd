// The page read without seeing it: the focus's way through the page, what
// the live region says of the cursor's target, the game, the dialogs and
// the menus, and the board for browsing kept equal to the game's.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { sleep } from './browser.mjs';
import { finishedGameStore, firstTopTenName } from './store.mjs';
import { address, browser, choosePlay, nativeHome, nativeProgram, openPage, runPage, scratch, storeKey } from './support.mjs';

const Keys = { Tab: 9, Enter: 0x0D, Escape: 0x1B, ' ': 0x20, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27,
               ArrowDown: 0x28, F10: 0x79 };
const Colours = ['blue', 'cyan', 'green', 'magenta', 'red', 'orange'];
const Marks = ['plus', 'ring', 'three dots', 'cross', 'square', 'diamond'];

const said = () => document.getElementById('status').textContent;

// A player's page, its address ending in `hash`, with `store` and `beforeLoad` run before its scripts.
async function playerPage(context, hash = '', store = null, beforeLoad = null) {
  const page = hash ? await context.newPage() : await openPage(context, {}, store, beforeLoad);
  if (hash) {
    if (beforeLoad) await page.beforeScripts(beforeLoad);
    await page.goto(address + hash);
  }
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  page.key = async (key, shift = false) => page.press(key, Keys[key], shift ? 8 : 0);
  // Presses the key and waits until the live region says something new.
  page.hear = async (key, pattern = /./) => {
    const before = await page.evaluate(said);
    await page.key(key);
    return page.waitFor(([was, source]) => {
      const now = document.getElementById('status').textContent;
      return now !== was && new RegExp(source).test(now) ? now : null;
    }, [before, pattern.source], 10000);
  };
  return page;
}

// The native program's trace lines for `steps`, a new game starting on `seed`.
function nativeTrace(steps, seed, home = nativeHome('reading')) {
  const script = join(scratch, 'reading.txt');
  writeFileSync(script, steps.join('\n') + '\n');
  const run = spawnSync(nativeProgram, ['--headless', '--home', home, '--script', script, '--trace', '--seed', String(seed)],
                        { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.split('\n').filter((line) => line.startsWith('move '));
}

// A move line's fields: the board (121 colours, '.' empty) and the sides' colours.
function moveFields(line) {
  const words = line.split(' ');
  const at = (name) => words[words.indexOf(name) + 1];
  const attempts = at('attempts').split('/');
  const sides = words.slice(words.indexOf('sides') + 1, words.indexOf('sides') + 5).map(Number);
  return { score: Number(at('score')), attemptsLeft: Number(attempts[0]), roundAttempts: Number(attempts[1]),
           colours: Number(at('colours')), sides, board: at('board') };
}

// Launcher i's cells, from the launcher inward: the top's column from the
// left, the right side's row from the top, the bottom's column from the
// right, the left side's row from the bottom.
function lineOf(i) {
  const side = Math.floor(i / 11), k = i % 11;
  return Array.from({ length: 11 }, (_, step) => [
    k + 11 * step, 11 * k + 10 - step, 120 - k - 11 * step, 110 - 11 * k + step][side]);
}

// What the reader should say of launcher i on the board of a move line.
function expectedLauncher(fields, i) {
  const side = Math.floor(i / 11), k = i % 11;
  const sideName = ['Top', 'Right', 'Bottom', 'Left'][side];
  const number = side < 2 ? k + 1 : 11 - k;
  const cells = lineOf(i).map((cell) => fields.board[cell]);
  if (cells[0] !== '.' && cells[1] !== '.') return `Hidden launcher, ${sideName.toLowerCase()} ${number} of 11`;
  const colour = fields.sides[side];
  const empty = cells.findIndex((cell) => cell !== '.');
  const gems = [];
  for (let j = empty; j >= 0 && j < 11 && cells[j] !== '.'; j++) {
    gems.push(Colours[Number(cells[j])]);
    if (j > empty && Number(cells[j]) !== colour) break;
  }
  const ahead = empty < 0 ? '11 empty' : (empty ? `${empty} empty, then ` : '') + gems.join(', ');
  return `${sideName} launcher ${number} of 11, ${Colours[colour]} ${Marks[colour]}; ahead: ${ahead}`;
}

function expectedBoard(board) {
  const rows = [];
  for (let row = 0; row < 11; row++) {
    const runs = board.slice(row * 11, row * 11 + 11).match(/\.+|\d/g);
    rows.push(`Row ${row + 1}: ` + runs.map((run) => (run === '.'.repeat(11) ? 'empty' : run[0] === '.' ? `${run.length} empty` : Colours[Number(run)])).join(', '));
  }
  return rows.join('; ');
}

test('Tab reaches every control of the page in the order they show, and never stays put', async () => {
  const context = await browser.newContext();
  const page = await playerPage(context);
  const focused = () => document.activeElement.id || document.activeElement.tagName;
  await page.key('Tab');
  const first = await page.evaluate(focused);
  await page.key('Escape');
  const walk = async (count, shift = false) => {
    const visited = [];
    for (let i = 0; i < count; i++) {
      await page.key('Tab', shift);
      visited.push(await page.evaluate(focused));
    }
    return visited;
  };
  const order = await walk(6);
  const back = await walk(2, true);
  const round = await walk(6);
  const edit = await page.evaluate(() => [document.getElementById('keyboard').tabIndex,
                                          document.getElementById('keyboard').getAttribute('aria-hidden')]);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.equal(first, 'screen');
  // The board for browsing shows only with a game: on the title the bar under the game comes next.
  assert.deepEqual(order, ['share-start', 'replay-file', 'stats-toggle', 'export-progress',
                           'import-progress', 'contest-submit']);
  assert.deepEqual(back, ['import-progress', 'export-progress']);
  assert.ok(round.includes('screen'), `Tab went ${round.join(', ')}, never back to the game`);
  assert.ok(!round.includes('keyboard'), 'Tab reached the edit for typed text while no edit takes text');
  assert.deepEqual(edit, [-1, 'true']);
});

test('the cursor\'s target, the game and the board are read from the game\'s state', async () => {
  const seed = 4242;
  const context = await browser.newContext();
  const page = await playerPage(context, `#seed=${seed}`);
  await page.key('Tab');
  const demo = await page.hear('ArrowRight');
  const play = await page.hear('ArrowRight');
  // PLAY starts a new game: said first, then the launcher the cursor comes to (the bottom's last).
  const started = await page.hear('Enter', /^New game/);
  await page.waitFor(() => /launcher/.test(document.getElementById('status').textContent), undefined, 10000);
  const startedWhole = await page.evaluate(said);
  const moved = await page.hear('Enter', /^Score/);
  const next = await page.hear('ArrowLeft');
  const across = await page.hear('ArrowUp');
  await page.type('s');
  const stateSaid = await page.waitFor(() => /^Score .* colours left/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent, undefined, 5000);
  await page.type('b');
  const boardSaid = await page.waitFor(() => /^Row 1/.test(document.getElementById('status').textContent) && document.getElementById('status').textContent, undefined, 5000);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.equal(demo, 'DEMO button');
  assert.equal(play, 'PLAY button');
  assert.match(started, /^New game: Unicolor, Novice/);
  assert.match(startedWhole, /^New game: Unicolor, Novice\. Bottom launcher 11 of 11, /);
  // The same start and tap natively: bottom launcher 11 of 11 is launcher 22, at (199, 260).
  const [line] = nativeTrace([...choosePlay, 'tap 199 260', 'wait 3000'], seed);
  const fields = moveFields(line);
  assert.match(moved, new RegExp(`^Score ${fields.score}, attempts ${fields.attemptsLeft} of ${fields.roundAttempts}, Novice$`));
  assert.equal(next, expectedLauncher(fields, 23));
  assert.equal(across, expectedLauncher(fields, 9));
  const left = [...new Set(fields.board.replace(/\./g, ''))].sort().map((c) => Colours[Number(c)]).join(', ');
  assert.equal(stateSaid, `Score ${fields.score}, attempts ${fields.attemptsLeft} of ${fields.roundAttempts}, Novice, Unicolor, ${fields.colours} colours left: ${left}`);
  assert.equal(boardSaid, expectedBoard(fields.board));
});

// Opens the game menu from the keys and chooses the item by its reading;
// the readings heard on the way.
async function chooseFromMenu(page, item, pattern) {
  const heard = [await page.hear('F10')];
  while (!heard[heard.length - 1].match(new RegExp(`(^|\\. )${item}, \\d+ of \\d+, selected$`))) {
    heard.push(await page.hear('ArrowDown'));
  }
  heard.push(await page.hear('Enter', pattern));
  return heard;
}

test('menus and dialogs are read from their own texts, with the focused control and its state', async () => {
  const context = await browser.newContext();
  const page = await playerPage(context);
  await page.key('Tab');
  const heard = {};
  const menu = await chooseFromMenu(page, 'Options', /^Options/);
  heard.options = menu.pop();
  for (const [name, key] of [['autorun', 'Tab'], ['autorunOn', ' '], ['autorunOff', ' '], ['type', 'Tab'],
                             ['level', 'Tab'], ['expert', 'ArrowDown'], ['master', 'ArrowDown']]) {
    heard[name] = await page.hear(key);
  }
  // Another level asks first: the game the store holds would be lost.
  heard.confirm = await page.hear('Escape', /^Confirm/);
  await page.key('Enter');
  await sleep(500);
  heard.topTen = (await chooseFromMenu(page, 'Top 10', /^Top 10/)).pop();
  heard.nextLevel = await page.hear(' ');
  await context.close();
  assert.deepEqual(page.errors, []);
  // The menu's items, the one the key selects, and each move of it.
  assert.deepEqual(menu, ['Menu, 6 items: Continue, New game, Demo, Options, Top 10, Exit. Continue, 1 of 6, selected',
                          'New game, 2 of 6, selected', 'Demo, 3 of 6, selected', 'Options, 4 of 6, selected']);
  const emptyTable = Array(10).fill('------------ 0').join(', ');
  const topTen = (level) => new RegExp(`^Top 10\\. Best results, ${emptyTable}, To submit your best resut to the online, ` +
                                       `contest, please fill the form at: \\S+, Use the following string as the code: ` +
                                       `\\d{12}\\. ${level}, button$`);
  assert.deepEqual(Object.fromEntries(Object.entries(heard).filter(([name]) => !/^topTen|^nextLevel/.test(name))), {
    options: 'Options. Type of the game, Difficulty level. Sound, check box, checked',
    autorun: 'Autorun, check box, not checked',
    autorunOn: 'Autorun, check box, checked',
    autorunOff: 'Autorun, check box, not checked',
    type: 'Unicolor game, radio button, 1 of 4, selected',
    level: 'Novice, radio button, 1 of 3, selected',
    expert: 'Expert, radio button, 2 of 3, selected',
    master: 'Master, radio button, 3 of 3, selected',
    confirm: 'Confirm. Your current game will be lost. OK, button',
  });
  assert.match(heard.topTen, topTen('Master'));
  // Its button shows the next level's table, read anew.
  assert.match(heard.nextLevel, topTen('Novice'));
});

test('the game over reads its score, and S and B are letters of the name typed', async () => {
  const context = await browser.newContext();
  const page = await playerPage(context, '', finishedGameStore(500));
  await page.key('Tab');
  await page.hear('ArrowRight');
  await page.hear('ArrowRight');
  const over = await page.hear('Enter', /^Game over/);
  const name = await page.hear('Enter', /^Enter name/);
  await page.type('Sb Bs');
  await sleep(300);
  await page.key('Enter');
  let entered = '';
  for (const deadline = Date.now() + 10000; entered !== 'Sb Bs' && Date.now() < deadline;) {
    await sleep(100);
    const store = await page.evaluate((key) => localStorage.getItem(key), storeKey({}));
    entered = firstTopTenName(Buffer.from(store, 'base64'));
  }
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.equal(over, 'Game over. Your score is: 500');
  assert.equal(name, 'Enter name. edit text, blank');
  assert.equal(entered, 'Sb Bs');
});

// Launcher i's place on the screen, where a tap shoots it.
function launcherTap(i) {
  const side = Math.floor(i / 11), k = i % 11;
  const [x, y] = [[39 + 16 * k, 36], [232, 68 + 16 * k], [199 - 16 * k, 260], [7, 228 - 16 * k]][side];
  return `tap ${x} ${y}`;
}

// The board for browsing read back from the page: its 13 x 13 places, the
// cells' colours ('.' for empty) and the launchers' names by index.
function readMirror() {
  const colours = ['blue', 'cyan', 'green', 'magenta', 'red', 'orange'];
  const rows = [...document.querySelectorAll('#mirror [role=row]')];
  let board = '';
  const launchers = [];
  rows.forEach((row, r) => [...row.querySelectorAll('[role=gridcell]')].forEach((cell, c) => {
    const button = cell.querySelector('button');
    if (button) launchers[Number(button.dataset.launcher)] = button.textContent;
    else if (r >= 1 && r <= 11 && c >= 1 && c <= 11) {
      board += cell.textContent === 'empty' ? '.' : String(colours.indexOf(cell.textContent.split(' ')[0]));
    }
  }));
  return { hidden: document.getElementById('mirror').hidden, rows: rows.length, board, launchers };
}

test('the board for browsing equals the game\'s after every move of a 50-move game', async () => {
  // Launchers 3, 16, 29, ... round the board; those that cannot shoot make no move.
  const taps = Array.from({ length: 90 }, (_, m) => [launcherTap((13 * m + 3) % 44), 'wait 3000']).flat();
  const steps = ['wait 500', 'tap 20 307', 'wait 100', 'tap 30 195', 'wait 1000', ...taps];
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.beforeScripts((read) => {
    window.mirrors = [];
    let inner;
    Object.defineProperty(window, 'orbshiftPage', { configurable: true, get: () => inner, set: (page) => {
      inner = page;
      const traced = page.traced;
      page.traced = (line) => {
        traced(line);
        if (line.startsWith('move ')) window.mirrors.push({ line, mirror: eval(`(${read})`)() });
      };
    } });
  }, readMirror.toString());
  await page.goto(address + '?' + new URLSearchParams({ headless: '1', trace: '1', script: steps.join(';') }));
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null);
  const mirrors = await page.evaluate(() => window.mirrors);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.equal(mirrors.length, 50);
  for (const { line, mirror } of mirrors) {
    const fields = moveFields(line);
    const move = line.split(' ')[1];
    assert.equal(mirror.hidden, false, `move ${move}: the board for browsing is hidden`);
    assert.equal(mirror.rows, 13);
    assert.equal(mirror.board, fields.board, `move ${move}: the cells differ`);
    assert.deepEqual(mirror.launchers, Array.from({ length: 44 }, (_, i) => expectedLauncher(fields, i)), `move ${move}: the launchers differ`);
  }
});

// ---- A whole game from what a screen reader is given: the accessibility
// tree and the live region choose the moves, the keys alone make them. ----

// The board for browsing as the accessibility tree gives it: its launchers'
// names, and the one that has the focus.
async function launchersInTree(page) {
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  const launchers = [];
  let focused = null;
  for (const node of nodes) {
    const name = node.name?.value ?? '';
    if (node.role?.value !== 'button' || !/launcher|^Hidden/.test(name)) continue;
    launchers.push(name);
    if (node.properties?.some((p) => p.name === 'focused' && p.value.value)) focused = name;
  }
  return { launchers, focused };
}

// Where a launcher named so lies in the 13 x 13 board for browsing.
function placeOf(name) {
  const [, side, number] = /(top|right|bottom|left)(?: launcher)? (\d+) of 11/i.exec(name);
  const n = Number(number);
  return { top: [0, n], right: [n, 12], bottom: [12, n], left: [n, 0] }[side.toLowerCase()];
}

// The launcher the player takes: of those that can shoot, the one with the
// shortest way to its first gem (short moves, a game soon over).
function chooseLauncher(launchers) {
  const empty = (name) => Number(/ahead: (\d+) empty/.exec(name)?.[1] ?? 0);
  return launchers.filter((name) => !name.startsWith('Hidden')).sort((a, b) => empty(a) - empty(b))[0];
}

// Its index, as a tap's place on the screen needs it.
function launcherIndex(name) {
  const [row, column] = placeOf(name);
  if (row === 0) return column - 1;
  if (column === 12) return 10 + row;
  if (row === 12) return 33 - column;
  return 44 - row;
}

async function playByReading(t, type, typeName) {
  const seed = 900 + type;
  const context = await browser.newContext();
  // The page's own trace, every line the program writes for its reader.
  const page = await playerPage(context, `#seed=${seed}`, null, () => {
    window.traced = [];
    let inner;
    Object.defineProperty(window, 'orbshiftPage', { configurable: true, get: () => inner, set: (page) => {
      inner = page;
      const traced = page.traced;
      page.traced = (line) => { traced(line); window.traced.push(line); };
    } });
  });
  const keys = [];  // the keys that set the game up, as the native script names them
  const press = async (key, pattern) => {
    keys.push({ Tab: 'tab', Enter: 'enter', Escape: 'escape', ArrowDown: 'down', F10: 'f10' }[key]);
    return page.hear(key, pattern);
  };
  await page.key('Tab');
  // Options: the type's radio button, Master, then a new game.
  let reading = await press('F10');
  while (!/(^|\. )Options, \d+ of \d+, selected$/.test(reading)) reading = await press('ArrowDown');
  await press('Enter', /^Options/);
  await press('Tab');
  await press('Tab', /radio button/);
  for (let i = 1; i < type; i++) await press('ArrowDown');
  await press('Tab', /^Novice/);
  await press('ArrowDown');
  await press('ArrowDown', /^Master/);
  reading = await press('Escape');
  if (reading.startsWith('Confirm')) reading = await press('Enter', /^New game/);
  if (!reading.startsWith('New game')) {
    reading = await press('F10');
    while (!/(^|\. )New game, \d+ of \d+, selected$/.test(reading)) reading = await press('ArrowDown');
    reading = await press('Enter', /^New game/);
  }
  assert.match(reading, new RegExp(`^New game: ${typeName}, Master`));
  // Into the board for browsing once it holds the new game: Escape gives
  // the keyboard back, Tab goes on to it.
  for (const deadline = Date.now() + 10000; (await launchersInTree(page)).launchers.length < 44 && Date.now() < deadline;) await sleep(100);
  await page.key('Escape');
  await page.key('Tab');
  const played = [];
  for (let move = 0; move < 200; move++) {
    const { launchers, focused } = await launchersInTree(page);
    const said = await page.evaluate(() => document.getElementById('status').textContent);
    if (/^Game over/.test(said) || launchers.length === 0) break;
    const target = chooseLauncher(launchers);
    if (!target) break;
    const [row, column] = placeOf(target);
    let [atRow, atColumn] = focused ? placeOf(focused) : [1, 1];
    // The grid's arrows: along the row first while in the board's rows, round a corner otherwise.
    while (atRow !== row || atColumn !== column) {
      const rowFirst = atColumn > 0 && atColumn < 12;
      if (rowFirst && atRow !== row) { await page.key(atRow < row ? 'ArrowDown' : 'ArrowUp'); atRow += atRow < row ? 1 : -1; }
      else if (atColumn !== column) { await page.key(atColumn < column ? 'ArrowRight' : 'ArrowLeft'); atColumn += atColumn < column ? 1 : -1; }
      else { await page.key(atRow < row ? 'ArrowDown' : 'ArrowUp'); atRow += atRow < row ? 1 : -1; }
    }
    played.push(launcherIndex(target));
    await page.hear('Enter', /^Score|^Game over/);
  }
  const over = await page.waitFor(() => /^Game over/.test(document.getElementById('status').textContent) &&
                                   document.getElementById('status').textContent, undefined, 20000);
  // Back to the game, whose dialogs close with Enter; the last move's line
  // comes once the game over has closed.
  await page.key('Tab', true);
  const closing = [];
  for (let reading = over; !reading.startsWith('New game');) {
    closing.push('key enter', 'wait 1000');
    reading = await page.hear('Enter', /^Enter name|^New game/);
  }
  const pageTrace = await page.evaluate(() => window.traced.filter((line) => line.startsWith('move ')));
  await context.close();
  assert.deepEqual(page.errors, []);
  // The same setting up and the same moves tapped, natively.
  const steps = ['wait 500', ...keys.map((key) => `key ${key}`).flatMap((step) => [step, 'wait 300']),
                 ...played.flatMap((i) => [launcherTap(i), 'wait 6000']), ...closing];
  const native = nativeTrace(steps, seed);
  assert.equal(pageTrace.length, played.length, 'a launcher chosen made no move');
  assert.deepEqual(pageTrace, native);
  assert.equal(over, `Game over. Your score is: ${moveFields(native[native.length - 1]).score}`);
  t.diagnostic(`${typeName}: ${played.length} moves, score ${moveFields(native[native.length - 1]).score}`);
}

test('a whole game of each type played from the accessibility tree and the keys traces as the same moves tapped', async (t) => {
  for (const [type, name] of [[1, 'Unicolor'], [2, 'Quadcolor'], [3, 'SmartMix'], [4, 'AdvancedMix']]) {
    await t.test(name, (sub) => playByReading(sub, type, name));
  }
});

// ---- The accessibility audit (axe-core, tests/web/package.json) on the
// page's states: no issue of serious or critical impact. ----

const axeSource = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

async function seriousIssues(page) {
  await page.send('Runtime.evaluate', { expression: axeSource });
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.filter((issue) => ['serious', 'critical'].includes(issue.impact))
      .map((issue) => `${issue.id}: ${issue.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
}

test('the accessibility audit finds no serious issue on the title, a game, a dialog or the statistics', async () => {
  const context = await browser.newContext();
  const page = await playerPage(context);
  const found = {};
  found.title = await seriousIssues(page);
  await page.key('Tab');
  await page.hear('ArrowRight');
  await page.hear('ArrowRight');
  await page.hear('Enter', /launcher/);
  await page.waitFor(() => !document.getElementById('mirror').hidden, undefined, 10000);
  found.game = await seriousIssues(page);
  await chooseFromMenu(page, 'Options', /^Options/);
  found.dialog = await seriousIssues(page);
  await page.key('Escape');
  await page.evaluate(() => document.getElementById('stats-toggle').click());
  await page.waitFor(() => !document.getElementById('stats-panel').hidden &&
                           !document.getElementById('stats-table').hidden, undefined, 10000);
  found.statistics = await seriousIssues(page);
  await context.close();
  assert.deepEqual(page.errors, []);
  assert.deepEqual(found, { title: [], game: [], dialog: [], statistics: [] });
});

test('the Help menu and its dialogs are read as their templates write them', async (t) => {
  // Each dialog's texts in the order they show, its title first.
  const dialogs = {
    'Game rules': ['Game rules', 'The goal is to remove all the gems', 'HAVE FUN !!!'],
    Support: ['Support', 'Send your comments to:', 'support@example.org', 'You will find more PC games at',
              'our web-site:', 'www.example.org', 'Our Pocket PC games:', 'www.example.org/pocketpc',
              'Online games are free to play:', 'www.example.org/online'],
    About: ['About...', 'Orbshift 2'],
  };
  const context = await browser.newContext();
  const page = await playerPage(context);
  await page.key('Tab');
  for (const [item, texts] of Object.entries(dialogs)) {
    await t.test(item, async () => {
      const menu = [await page.hear('F10')];
      menu.push(await page.hear('ArrowRight', /^Menu/));
      while (!new RegExp(`(^|\\. )${item}, \\d of 3, selected$`).test(menu[menu.length - 1])) menu.push(await page.hear('ArrowDown'));
      const reading = await page.hear('Enter', new RegExp(`^${texts[0].replace(/\./g, '\\.')}`));
      await page.key('Escape');
      await sleep(300);
      assert.equal(menu[1], 'Menu, 3 items: Game rules, Support, About. Game rules, 1 of 3, selected');
      let from = 0;
      for (const text of texts) {
        const at = reading.indexOf(text, from);
        assert.ok(at >= from, `"${text}" is not read after "${reading.slice(0, from)}"`);
        from = at + text.length;
      }
    });
  }
  await context.close();
  assert.deepEqual(page.errors, []);
});

test('more contrast asked for, the page\'s own lines and controls are plain black and white', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-contrast', value: 'more' }] });
  await page.goto(address);
  await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null);
  const looks = await page.evaluate(() => {
    document.getElementById('notice').hidden = false;
    const look = (id) => { const style = getComputedStyle(document.getElementById(id)); return [style.color, style.backgroundColor]; };
    return { notice: look('notice'), share: look('share-start'), link: getComputedStyle(document.getElementById('contest-submit')).color };
  });
  await context.close();
  assert.deepEqual(page.errors, []);
  const white = 'rgb(255, 255, 255)', black = 'rgb(0, 0, 0)';
  assert.deepEqual(looks, { notice: [white, black], share: [white, black], link: white });
});
