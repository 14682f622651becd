// The web page's budgets, measured in Debian's headless Chromium beside the
// native program: node budgets.mjs PAGE_FOLDER NATIVE_PROGRAM [RUNS]
//   transfer size of the page (html + js + wasm, gzip)   at most 1 MB
//   load to the title                                    at most 1 s
//   the headless demo in the page against the native one at most 3 x
// Prints the figures side by side; exits 1 when a budget is exceeded.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { servePage } from '../../platform/host/web/serve.mjs';
import { launchBrowser } from '../../tests/web/browser.mjs';

const [pageFolder, nativeProgram] = process.argv.slice(2, 4).map((path) => resolve(path));
const runs = Number(process.argv[4] || 5);
const demo = ['wait 500', 'tap 20 307', 'wait 100', 'tap 30 213', 'wait 150000'];
const scratch = mkdtempSync(join(tmpdir(), 'orbshift-budgets-'));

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

// Milliseconds of one native headless demo.
function nativeDemo() {
  const script = join(scratch, 'demo.txt');
  writeFileSync(script, demo.join('\n') + '\n');
  const home = join(scratch, 'native-home');
  rmSync(home, { recursive: true, force: true });
  const start = process.hrtime.bigint();
  const run = spawnSync(nativeProgram, ['--headless', '--home', home, '--script', script], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the native demo failed: ${run.stderr}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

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

const server = await servePage(pageFolder);
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser();
try {
  const transfer = transferSize();
  const loads = [], pageLoadedDemos = [], pageDemos = [], nativeDemos = [];
  await pageRun(browser, address, {}, false);  // the first load also compiles: not counted
  for (let run = 0; run < runs; run++) {
    loads.push((await pageRun(browser, address, {}, false)).shown);
    const times = await pageRun(browser, address, { headless: '1', script: demo.join(';') }, true);
    pageLoadedDemos.push(times.ended);
    pageDemos.push(times.ended - times.started);
    nativeDemos.push(nativeDemo());
  }
  const load = median(loads), pageDemo = median(pageDemos), nativeDemo_ = median(nativeDemos);
  const ratio = pageDemo / nativeDemo_;
  for (const file of transfer.sizes) console.log(`  ${file.name.padEnd(14)} ${String(file.raw).padStart(9)} B  gzip ${String(file.gzip).padStart(8)} B`);
  console.log(`transfer size (gzip -9)   ${(transfer.total / 1024).toFixed(1)} KiB    budget 1024 KiB`);
  console.log(`load to the title         ${load.toFixed(0)} ms (median of ${runs}; ${loads.map((t) => t.toFixed(0)).join(' ')})    budget 1000 ms`);
  console.log(`headless demo, page       ${pageDemo.toFixed(0)} ms (${pageDemos.map((t) => t.toFixed(0)).join(' ')}); with the load ${median(pageLoadedDemos).toFixed(0)} ms`);
  console.log(`headless demo, native     ${nativeDemo_.toFixed(0)} ms (${nativeDemos.map((t) => t.toFixed(0)).join(' ')})`);
  console.log(`page / native             ${ratio.toFixed(2)} x    budget 3 x`);
  process.exitCode = transfer.total <= 1024 * 1024 && load <= 1000 && ratio <= 3 ? 0 : 1;
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
