// The web page's budgets, measured in Debian's headless Chromium beside the
// native program: node budgets.mjs PAGE_FOLDER NATIVE_PROGRAM [RUNS]
//   transfer size of the page (html + js + wasm, gzip)        at most 1 MB
//   bytes from the network, first visit / second visit        at most 340 KB / 5 KB
//   load to the title                                         at most 1 s
//   load to the title on a slow link, cold / warm             at most 2.5 s / 0.8 s
//   the headless demo in the page against the native one      at most 3 x
//   a demo ten times as long, each side's start-up (a run that
//   only waits) taken out: the ratio of the demo's own work,
//   of each side's fastest runs                               at most 2.5 x
// Prints the figures side by side; exits 1 when a budget is exceeded.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { servePage } from '../../platform/host/web/tools/serve.mjs';
import { launchBrowser, sleep } from '../../tests/web/browser.mjs';

const [pageFolder, nativeProgram] = process.argv.slice(2, 4).map((path) => resolve(path));
const runs = Number(process.argv[4] || 5);
const demo = ['wait 500', 'tap 20 307', 'wait 100', 'tap 30 213', 'wait 150000'];
// The demo played ten times as long, its own work well above the noise of a
// process start, against a run that only starts and ends.
const longDemo = [...demo.slice(0, -1), 'wait 1500000'];
const startOnly = ['wait 500'];
// A phone on a slow mobile link.
const SlowLink = { latency: 150, download: 1.6e6, upload: 750e3, cpu: 4 };
// Long enough for the requests a page makes after its first screen: the
// browser asks whether the service worker changed about 2 s after a visit.
const SettleMs = 3000;
const scratch = mkdtempSync(join(tmpdir(), 'orbshift-budgets-'));

const Budgets = {
  transfer: 1024 * 1024, firstVisit: 340 * 1024, secondVisit: 5 * 1024, load: 1000,
  slowCold: 2500, slowWarm: 800, ratio: 3, demoRatio: 2.5,
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function transferSize() {
  const files = readdirSync(pageFolder).filter((name) => /\.(html|js|wasm)$/.test(name));
  const sizes = files.map((name) => {
    const body = readFileSync(join(pageFolder, name));
    return { name, raw: body.length, gzip: gzipSync(body, { level: 9 }).length };
  });
  return { sizes, total: sizes.reduce((sum, file) => sum + file.gzip, 0) };
}

// Milliseconds of one native headless run of `steps`.
function nativeRun(steps) {
  const script = join(scratch, 'script.txt');
  writeFileSync(script, steps.join('\n') + '\n');
  const home = join(scratch, 'native-home');
  rmSync(home, { recursive: true, force: true });
  const start = process.hrtime.bigint();
  const run = spawnSync(nativeProgram, ['--headless', '--home', home, '--script', script], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the native run failed: ${run.stderr}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const shown = () => typeof orbshiftPage === 'object' && orbshiftPage.firstShownAt !== null;
const controlled = () => navigator.serviceWorker.controller !== null && orbshiftPage.firstShownAt !== null;

// A fresh profile's page with `query`: milliseconds from the navigation to
// the program's start, its first screen and, when `untilEnd`, its end.
async function pageRun(browser, address, query, untilEnd) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(address + '?' + new URLSearchParams(query));
  await page.waitFor((untilEnd) => typeof orbshiftPage === 'object' &&
                                   (untilEnd ? orbshiftPage.status !== null : orbshiftPage.firstShownAt !== null),
                     untilEnd, 300000);
  const times = await page.evaluate(() => ({ started: orbshiftPage.runStartedAt, shown: orbshiftPage.firstShownAt, ended: orbshiftPage.endedAt }));
  await context.close();
  return times;
}

// A fresh profile's first and second visit: the bytes the server sent for
// each (headers included) or, when `link` throttles the page, the
// milliseconds to the title of each.
async function visits(browser, address, sentBytes, link = null) {
  const context = await browser.newContext();
  const page = await context.newPage();
  if (link) await page.throttle(link);
  const visit = async (untilOffline) => {
    const before = sentBytes();
    await page.goto(address);
    await page.waitFor(untilOffline ? controlled : shown, undefined, 60000);
    const title = await page.evaluate(() => orbshiftPage.firstShownAt);
    if (!link) await sleep(SettleMs);
    return { bytes: sentBytes() - before, title };
  };
  const first = await visit(true);  // its service worker keeps the files
  const second = await visit(false);
  await context.close();
  return { first, second };
}

// Every byte the server has written, on every connection it took.
function countSent(server) {
  const sockets = new Set();
  server.on('connection', (socket) => sockets.add(socket));
  return () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
}

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const ms = (values) => `${median(values).toFixed(0)} ms (${values.map((t) => t.toFixed(0)).join(' ')})`;

const server = await servePage(pageFolder);
const sentBytes = countSent(server);
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser();
try {
  const transfer = transferSize();
  const loads = [], pageLoadedDemos = [], pageDemos = [], nativeDemos = [];
  const pageLongDemos = [], nativeLongDemos = [], pageStarts = [], nativeStarts = [];
  const firstBytes = [], secondBytes = [], slowCold = [], slowWarm = [];
  await pageRun(browser, address, {}, false);  // the first load also compiles: not counted
  for (let run = 0; run < runs; run++) {
    loads.push((await pageRun(browser, address, {}, false)).shown);
    const times = await pageRun(browser, address, { headless: '1', script: demo.join(';') }, true);
    pageLoadedDemos.push(times.ended);
    pageDemos.push(times.ended - times.started);
    nativeDemos.push(nativeRun(demo));
    for (const [steps, pageTimes, nativeTimes] of [[longDemo, pageLongDemos, nativeLongDemos], [startOnly, pageStarts, nativeStarts]]) {
      const run = await pageRun(browser, address, { headless: '1', script: steps.join(';') }, true);
      pageTimes.push(run.ended - run.started);
      nativeTimes.push(nativeRun(steps));
    }
    const plain = await visits(browser, address, sentBytes);
    firstBytes.push(plain.first.bytes);
    secondBytes.push(plain.second.bytes);
    const slow = await visits(browser, address, sentBytes, SlowLink);
    slowCold.push(slow.first.title);
    slowWarm.push(slow.second.title);
  }
  const figures = {
    transfer: transfer.total, firstVisit: median(firstBytes), secondVisit: median(secondBytes),
    load: median(loads), slowCold: median(slowCold), slowWarm: median(slowWarm),
    ratio: median(pageDemos) / median(nativeDemos),
    // A difference of two times doubles their noise: each side's fastest
    // runs, the least disturbed by the rest of the machine.
    demoRatio: (Math.min(...pageLongDemos) - Math.min(...pageStarts)) /
               (Math.min(...nativeLongDemos) - Math.min(...nativeStarts)),
    medianDemoRatio: (median(pageLongDemos) - median(pageStarts)) / (median(nativeLongDemos) - median(nativeStarts)),
  };
  for (const file of transfer.sizes) console.log(`  ${file.name.padEnd(14)} ${String(file.raw).padStart(9)} B  gzip ${String(file.gzip).padStart(8)} B`);
  console.log(`transfer size (gzip -9)   ${kib(transfer.total)}    budget ${kib(Budgets.transfer)}`);
  console.log(`first visit, network      ${kib(figures.firstVisit)} (${firstBytes.map(kib).join(' ')})    budget ${kib(Budgets.firstVisit)}`);
  console.log(`second visit, network     ${kib(figures.secondVisit)} (${secondBytes.map(kib).join(' ')})    budget ${kib(Budgets.secondVisit)}`);
  console.log(`load to the title         ${ms(loads)} (median of ${runs})    budget ${Budgets.load} ms`);
  console.log(`slow link, cold           ${ms(slowCold)}    budget ${Budgets.slowCold} ms`);
  console.log(`slow link, warm           ${ms(slowWarm)}    budget ${Budgets.slowWarm} ms`);
  console.log(`  (${SlowLink.latency} ms a request, ${SlowLink.download / 1e6} Mbit/s, processor x ${SlowLink.cpu})`);
  console.log(`headless demo, page       ${ms(pageDemos)}; with the load ${median(pageLoadedDemos).toFixed(0)} ms`);
  console.log(`headless demo, native     ${ms(nativeDemos)}`);
  console.log(`page / native             ${figures.ratio.toFixed(2)} x    budget ${Budgets.ratio} x`);
  console.log(`long demo, page           ${ms(pageLongDemos)}`);
  console.log(`long demo, native         ${ms(nativeLongDemos)}`);
  console.log(`start-up only, page       ${ms(pageStarts)}`);
  console.log(`start-up only, native     ${ms(nativeStarts)}`);
  console.log(`the demo's own work       ${figures.demoRatio.toFixed(2)} x, fastest runs (medians: ${figures.medianDemoRatio.toFixed(2)} x)    budget ${Budgets.demoRatio} x`);
  const exceeded = Object.keys(Budgets).filter((name) => figures[name] > Budgets[name]);
  if (exceeded.length) console.log(`over budget: ${exceeded.join(', ')}`);
  process.exitCode = exceeded.length ? 1 : 0;
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
