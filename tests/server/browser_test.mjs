// The contest's form and tables in Debian's headless Chromium, against the
// real server on SQLite, and the game page's "Submit best result" from
// another origin: node browser_test.mjs SERVER_PROGRAM CODE_OF_EXPERT_640
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchBrowser } from '../web/browser.mjs';

const [serverProgram, expertCode] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), 'orbshift-contest-browser-'));
let server, browser, address;

before(async () => {
  server = spawn(resolve(serverProgram), ['--listen', '127.0.0.1:0', '--data', join(scratch, 'data')],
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

// The game page's files as the build configures them (the program itself is
// not needed to send what the store holds), served from an origin of their own.
function serveGamePage() {
  const web = new URL('../../platform/host/web/', import.meta.url);
  const files = {
    '/': ['text/html', readFileSync(new URL('index.html', web))],
    '/page.js': ['text/javascript', readFileSync(new URL('page.js', web))],
    '/contest_submit.js': ['text/javascript',
      readFileSync(new URL('contest_submit.js', web), 'utf8').replace('@ORBSHIFT_CONTEST_SERVER@', address)],
  };
  const page = createServer((request, response) => {
    const file = files[request.url];
    response.writeHead(file ? 200 : 404, { 'Content-Type': file ? file[0] : 'text/plain' });
    response.end(file ? file[1] : '');
  });
  return new Promise((resolveServer) => page.listen(0, '127.0.0.1', () => resolveServer(page)));
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
  }
  return (~crc >>> 0).toString(16).padStart(8, '0');
}

// The store's file holding a record whose Master table starts with `name` and `score`.
function storeText(name, score) {
  const record = new Uint8Array(768);
  record[136] = 2;
  const entry = 168 + 2 * 200;
  for (let k = 0; k < name.length; k++) record[entry + k] = name.charCodeAt(k);
  new DataView(record.buffer).setUint32(entry + 16, score, true);
  const hex = [...record].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  const body = `key HKEY_LOCAL_MACHINE\\Media%20settings\nvalue Screen 3 768 ${hex}\n`;
  return `ORBSHIFT-REGISTRY 1 ${body.length} ${crc32(Buffer.from(body))}\n${body}`;
}

test('the game page sends the best result of its level through the API', async () => {
  const gamePage = await serveGamePage();
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.beforeScripts((text) => {
    if (!sessionStorage.getItem('stored')) {
      localStorage.setItem('orbshift/registry', btoa(text));
      sessionStorage.setItem('stored', '1');
    }
  }, storeText('Page', 4321));
  await page.goto(`http://127.0.0.1:${gamePage.address().port}/`);
  const link = await page.waitFor(() => {
    const box = document.getElementById('contest-submit')?.getBoundingClientRect();
    return box && document.readyState === 'complete' && { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  assert.equal(await page.evaluate(() => document.getElementById('contest-submit').href), `${address}/contest`);
  await page.click(link.x, link.y);
  assert.equal(await page.waitFor(() => /^(Accepted|Not)/.test(document.getElementById('contest-answer').textContent) &&
    document.getElementById('contest-answer').textContent),
  'Accepted: Master, score 4321, rank 1, not verified (no replay).');
  const table = await (await fetch(`${address}/api/tables?level=2&codes=1`)).json();
  assert.equal(table.entries[0].name, 'Page');
  await context.close();
  gamePage.close();
});
