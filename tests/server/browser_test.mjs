// The contest's form and tables in Debian's headless Chromium, against the
// real server on SQLite with a clock the test sets, and the built game
// page from another origin: its "Submit best result", its store made by the
// native program playing a game, and its "Daily game" and outbox:
//     node browser_test.mjs SERVER_PROGRAM CODE_OF_EXPERT_640 [PAGE_FOLDER NATIVE_PROGRAM]
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { launchBrowser } from '../web/browser.mjs';

const [serverProgram, expertCode, pageFolder, nativeProgram] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'orbshift-contest-browser-'));
const clockFile = join(scratch, 'clock');
let server, browser, address;

// The server's time, seconds since 1970, as the test sets it.
function setClock(seconds) { writeFileSync(clockFile, String(seconds)); }

before(async () => {
  setClock(Math.floor(Date.now() / 1000));
  // Every request comes from one address: no limit on it, so that one test's don't end another's.
  server = spawn(resolve(serverProgram), ['--listen', '127.0.0.1:0', '--data', join(scratch, 'data'),
                                          '--clock-file', clockFile, '--rate-limit', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolveAddress, reject) => {
    server.stdout.setEncoding('utf8');
    server.stdout.once('data', (line) => {
      const found = /listening on (http:\/\/[0-9.]+:[0-9]+)/.exec(line);
      if (found) resolveAddress(found[1]); else reject(new Error(`the server said: ${line}`));
    });
    server.once('exit', (status) => reject(new Error(`the server ended with ${status}`)));
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  rmSync(scratch, { recursive: true, force: true });
});

// The form, filled in as a player does, and its answer.
async function submitForm(page, name, code) {
  await page.goto(`${address}/contest`);
  await page.waitFor(() => document.readyState === 'complete' && document.querySelector('form'));
  for (const [field, text] of [['name', name], ['code', code]]) {
    await page.evaluate((id) => document.getElementById(id).focus(), field);
    await page.insertText(text);
  }
  const button = await page.evaluate(() => {
    const box = document.querySelector('button[type=submit]').getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  await page.click(button.x, button.y);
  return page.waitFor(() => document.readyState === 'complete' &&
    document.querySelector('.accepted, .refused')?.textContent);
}

test('the form on a phone accepts a result and the tables show it, a name as text', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.emulatePhone(360, 640, 3);
  // A row as wide as a row gets: the longest name, the longest score.
  assert.match(await submitForm(page, 'WWWWWWWWWWWW', 'E5EB8524099E'), /^Accepted: Expert, score 4294967295, rank 1/);
  assert.equal(await submitForm(page, 'Ann <b>Z</b>', expertCode),
    'Accepted: Expert, score 640, rank 2, not verified (no replay). Checked: code only.');
  assert.match(await submitForm(page, 'Ann <b>Z</b>', expertCode), /^Not accepted: this code was already submitted/);
  assert.match(await submitForm(page, 'Bob', '0123456789AB'), /^Not accepted: the code's check byte does not match/);

  await page.goto(`${address}/?codes=1`);
  await page.waitFor(() => document.readyState === 'complete' && document.querySelector('#Expert'));
  const shown = await page.evaluate(() => ({
    headings: [...document.querySelectorAll('h2')].map((h) => h.textContent),
    row: [...document.querySelectorAll('#Expert tbody td')].map((td) => td.textContent),
    bold: document.querySelectorAll('#Expert b').length,
    empty: document.querySelector('#Novice .empty')?.textContent,
    styled: getComputedStyle(document.querySelector('header')).backgroundColor,
    overflow: Math.max(document.documentElement.scrollWidth,
      ...[...document.querySelectorAll('table')].map((table) => table.getBoundingClientRect().right)) -
      window.innerWidth,
  }));
  assert.deepEqual(shown.headings, ['Novice', 'Expert', 'Master']);
  assert.deepEqual(shown.row.slice(5, 8), ['2', 'Ann <b>Z</b>', '640']);
  assert.match(shown.row[8], /^\d{4}-\d\d-\d\d$/);
  assert.equal(shown.row[9], 'code only');
  assert.equal(shown.bold, 0);
  assert.equal(shown.empty, 'No result yet.');
  assert.equal(shown.styled, 'rgb(34, 51, 68)');
  assert.ok(shown.overflow <= 0, `the page is ${shown.overflow} px wider than the phone`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The built page (scripts/web --build), its contest_server.js pointed at
// this test's server, served from an origin of its own.
function serveGamePage() {
  const contestServer = readFileSync(new URL('../../platform/host/web/page/contest_server.js', import.meta.url), 'utf8')
    .replace('@ORBSHIFT_CONTEST_SERVER@', address);
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  // The daily test's script makes a long address.
  const page = createServer({ maxHeaderSize: 1 << 20 }, (request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.slice(1) || 'index.html';
    const type = types[extname(name)];
    const path = join(pageFolder, name);
    if (!type || name.includes('/') || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': type });
    response.end(name === 'contest_server.js' ? contestServer : readFileSync(path));
  });
  return new Promise((resolveServer) => page.listen(0, '127.0.0.1', () => resolveServer(page)));
}

// Taps on the launchers, `taps` of them, more than a game takes (the
// game-over dialog takes the rest), then the game over's OK and the name
// entered.
function playToTheEnd(name, taps = 300) {
  const launchers = [];
  for (let k = 0; k < 11; k++) launchers.push([39 + 16 * k, 36], [232, 68 + 16 * k], [199 - 16 * k, 260], [7, 228 - 16 * k]);
  const steps = [];
  for (let i = 0; i < taps; i++) steps.push(`tap ${launchers[(i * 7) % 44].join(' ')}`, 'wait 2500');
  steps.push('tap 224 13', 'wait 500', `type ${name}`, 'tap 224 13', 'wait 500');
  return steps;
}

// The store of a Novice game played natively to its end, entered as `name`:
// its files under the player's keys of the page's local storage.
function playedStore(name) {
  const steps = ['wait 500', 'tap 20 307', 'wait 100', 'tap 30 195', 'wait 1000', ...playToTheEnd(name)];
  const home = join(scratch, 'played');
  const script = join(scratch, 'played.txt');
  writeFileSync(script, steps.join('\n') + '\n');
  const run = spawnSync(resolve(nativeProgram), ['--headless', '--home', home, '--script', script], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return {
    'orbshift/registry': readFileSync(join(home, 'registry')).toString('base64'),
    'orbshift/replays/0-0.orbr': readFileSync(join(home, 'replays', '0-0.orbr')).toString('base64'),
  };
}

test('the game page sends the best result of its level, with its replay, through the API',
  { skip: !pageFolder && 'needs the built page and the native program' }, async () => {
    const gamePage = await serveGamePage();
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.beforeScripts((items) => {
      if (!sessionStorage.getItem('stored')) {
        for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
        sessionStorage.setItem('stored', '1');
      }
    }, playedStore('Page'));
    await page.goto(`http://127.0.0.1:${gamePage.address().port}/`);
    const link = await page.waitFor(() => {
      const box = document.getElementById('contest-submit')?.getBoundingClientRect();
      return box && typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null &&
        { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    });
    assert.equal(await page.evaluate(() => document.getElementById('contest-submit').href), `${address}/contest`);
    await page.click(link.x, link.y);
    assert.match(await page.waitFor(() => /^(Accepted|Not)/.test(document.getElementById('contest-answer').textContent) &&
      document.getElementById('contest-answer').textContent),
    /^Accepted: Novice, score [1-9]\d*, rank 1, verified by its replay\.$/);
    const table = await (await fetch(`${address}/api/tables?level=0`)).json();
    assert.equal(table.entries[0].name, 'Page');
    assert.deepEqual(page.errors, []);
    await context.close();
    gamePage.close();
  });

// The centre of an element of the page, to click.
function centreOf(page, id) {
  return page.waitFor((shown) => {
    const box = document.getElementById(shown)?.getBoundingClientRect();
    return box && box.width > 0 && { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }, id);
}

async function dailyAnswer(page, pattern) {
  return page.waitFor((source) => {
    const text = document.getElementById('daily-answer').textContent;
    return new RegExp(source).test(text) && text;
  }, pattern.source, 300000);
}

// "Daily game" started under `name` as a player does, until its attempt is answered.
async function startDailyGame(page, name) {
  const field = await centreOf(page, 'daily-name');
  await page.click(field.x, field.y);
  await page.insertText(name);
  const start = await centreOf(page, 'daily-start');
  await page.click(start.x, start.y);
  await page.waitFor(() => window.attemptAnswered);
}

// The attempt's answer waits in the page (window.attemptAnswered says it
// came) until the test lets it go on (window.attemptGoesOn);
// window.attemptsAsked counts the attempts asked for.
function holdAttempts(page) {
  return page.evaluate(() => {
    const fetched = window.fetch;
    window.attemptsAsked = 0;
    window.fetch = (url, options) => {
      if (!String(url).endsWith('/api/attempts')) return fetched(url, options);
      window.attemptsAsked++;
      return fetched(url, options).then((response) => {
        window.attemptAnswered = true;
        return new Promise((resolve) => {
          const held = setInterval(() => { if (window.attemptGoesOn) { clearInterval(held); resolve(response); } }, 20);
        });
      });
    };
  });
}

test('"Daily game" plays the day\'s board and, sent once the network returns, is ranked once with its place and streak',
  { skip: !pageFolder && 'needs the built page and the native program' }, async () => {
    const morning = Date.UTC(2027, 0, 4, 10) / 1000;
    setClock(morning);
    const today = await (await fetch(`${address}/api/challenges/today`)).json();
    const challenge = today.challenges[0];
    const gamePage = await serveGamePage();
    const context = await browser.newContext();
    const page = await context.newPage();
    // The headless host plays the script in every run: the page's first,
    // then the challenge's, which PLAY starts once Enter on its question lets
    // the saved game go (in the first run, Enter plays a move). The day's
    // board is the server's secret's: enough taps for any.
    const script = ['wait 500', 'tap 200 272', 'wait 1000', 'key enter', 'wait 500', ...playToTheEnd('Daily', 2000)];
    await page.goto(`http://127.0.0.1:${gamePage.address().port}/?` +
      new URLSearchParams({ headless: '1', trace: '1', home: 'daily', script: script.join(';') }));
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null &&
                             !document.getElementById('daily-challenge').disabled, undefined, 300000);
    const linesBefore = page.lines.length;
    // The attempt's answer waits in the page until the test has moved the
    // server's clock past the game's own play time and taken the network away.
    await holdAttempts(page);
    await startDailyGame(page, 'Dee');
    setClock(morning + 3 * 3600);
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.evaluate(() => { window.attemptGoesOn = true; });
    assert.match(await dailyAnswer(page, /not sent yet/), /cannot be reached: it is kept here and sent when the network returns\.$/);
    assert.match(page.lines[linesBefore] ?? '',
      new RegExp(`^game seed ${challenge.seed} type ${challenge.type} level ${challenge.level} `));
    const kept = await page.evaluate(() => localStorage.getItem('orbshift-contest/outbox'));
    assert.equal(JSON.parse(kept).length, 1);

    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    assert.match(await dailyAnswer(page, /place/),
      /^Daily game, .*: score \d+, daily game, first try, in time: place 1, streak 1 day\.$/);
    assert.equal(await page.evaluate(() => localStorage.getItem('orbshift-contest/outbox')), null);
    const playerKey = await page.evaluate(() => document.getElementById('player-key-text').textContent);
    assert.match(playerKey, /^[0-9a-f]{32}$/);

    // The page closed before it read the answer: its next start sends the
    // submission again, under the same key, and the server answers as before.
    await page.evaluate((entry) => localStorage.setItem('orbshift-contest/outbox', entry), kept);
    await page.reload();
    assert.match(await dailyAnswer(page, /place/), /place 1, streak 1 day\.$/);
    const table = await (await fetch(`${address}/api/challenges/table?id=${challenge.id}`)).json();
    assert.deepEqual(table.entries.map((entry) => [entry.name, entry.rank]), [['Dee', 1]]);

    assert.deepEqual(page.errors, []);
    await context.close();
    gamePage.close();
  });

test('"Daily game" refuses a name another player holds before its game, past 00:00 UTC plays the new day\'s board, sends it with the attempt\'s key, and one sent late says it is not ranked and why',
  { skip: !pageFolder && 'needs the built page and the native program' }, async () => {
    // The page is opened a minute before the day ends; the game is asked for after it.
    const evening = Date.UTC(2027, 0, 7, 23, 59) / 1000;
    setClock(evening);
    const gamePage = await serveGamePage();
    const context = await browser.newContext();
    const page = await context.newPage();
    const script = ['wait 500', 'tap 200 272', 'wait 1000', 'key enter', 'wait 500', ...playToTheEnd('Late', 2000)];
    await page.goto(`http://127.0.0.1:${gamePage.address().port}/?` +
      new URLSearchParams({ headless: '1', home: 'late', script: script.join(';') }));
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.status !== null &&
                             !document.getElementById('daily-challenge').disabled, undefined, 300000);
    await holdAttempts(page);
    setClock(evening + 90);
    // A name another player holds is refused before the game, which is not played.
    const claimed = await fetch(`${address}/api/submissions`, {
      method: 'POST', body: JSON.stringify({ name: 'Kim', code: expertCode, key: 'f'.repeat(32) }) });
    assert.equal(claimed.status, 200);
    await startDailyGame(page, 'Kim');
    await page.evaluate(() => { window.attemptGoesOn = true; });
    assert.equal(await dailyAnswer(page, /No daily game|not accepted/),
      'No daily game: this name is another player\'s.');
    await page.evaluate(() => {
      Object.assign(window, { attemptAnswered: false, attemptGoesOn: false });
      document.getElementById('daily-name').value = '';
    });
    await startDailyGame(page, 'Lee');
    // Another key put in place meanwhile (another tab's "Use another") is
    // not the attempt's; the game goes with the attempt's key.
    await page.evaluate(() => localStorage.setItem('orbshift-contest/player-key', 'e'.repeat(32)));
    // Sent after the new day's challenge closed and its grace ended.
    setClock(Date.UTC(2027, 0, 9, 0, 10, 1) / 1000);
    await page.evaluate(() => { window.attemptGoesOn = true; });
    assert.match(await dailyAnswer(page, /not ranked|not accepted|No daily game/),
      /^Daily game, Unicolor Novice of 2027-01-08: score \d+, replayed \(not ranked: sent after the challenge closed at 2027-01-09T00:00:00Z\)\.$/);
    assert.deepEqual(page.errors, []);
    await context.close();
    gamePage.close();
  });

test('a second tap on "Daily game" while its first is answered lands on it again and asks for no second try',
  { skip: !pageFolder && 'needs the built page and the native program' }, async () => {
    const gamePage = await serveGamePage();
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.emulatePhone(360, 740, 3);
    await page.goto(`http://127.0.0.1:${gamePage.address().port}/`);
    await page.waitFor(() => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null &&
                             !document.getElementById('daily-challenge').disabled);
    await holdAttempts(page);
    await page.evaluate(() => document.getElementById('daily-name').focus());
    await page.insertText('Eve');
    const button = await centreOf(page, 'daily-start');
    await page.touch(button.x, button.y);
    await page.waitFor(() => window.attemptsAsked === 1);
    assert.deepEqual(await centreOf(page, 'daily-start'), button, 'the button moved from under the finger');
    await page.touch(button.x, button.y);
    await page.evaluate(() => { window.attemptGoesOn = true; });
    assert.match(await dailyAnswer(page, /Tap PLAY/), /: your first try, it ranks\. Tap PLAY\.$/);
    assert.deepEqual(await centreOf(page, 'daily-start'), button, 'the answer moved the button');
    assert.equal(await page.evaluate(() => window.attemptsAsked), 1);
    // PLAY on the program run again for it: the line says the game is on.
    const screen = await page.waitFor(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return orbshiftPage.running && { left: box.left, top: box.top, scale: box.width / 240 };
    });
    await page.touch(screen.left + 200.5 * screen.scale, screen.top + 272.5 * screen.scale);
    assert.match(await dailyAnswer(page, /playing/), /: playing, your first try, it ranks\.$/);
    assert.deepEqual(page.errors, []);
    await context.close();
    gamePage.close();
  });
