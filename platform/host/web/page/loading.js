// The program's code fetched with its progress shown, its runs (the first
// with the page, again after it ended, or to take a closed tab's store
// over), and a plain line when it cannot come or cannot run.
import { Close, queue } from './input.js';
import { failed, loading, say } from './layout.js';
import { page } from './state.js';
import { replayEnded, replayWarned, runStarts } from './watching.js';

let restartWanted = false;

// A run of the program, the store read afresh; a new version of the page,
// once it is ready, with the page loaded again.
function run() {
  if (page.updateReady) { location.reload(); return; }
  restartWanted = false;
  page.status = page.endedAt = page.firstShownAt = null;
  document.body.classList.remove('ended');
  say('');
  runStarts();
  page.running = true;
  window.Module.callMain([]);
}

// A run of the program again, ending the one under way first (its close
// saves): to take a closed tab's store over, or to import into the store.
export function runAgain() {
  if (!page.running) { run(); return; }
  restartWanted = true;
  queue([Close, 0, 0, 0, 0, 0, 0]);
}

export function ended(status) {
  page.running = false;
  page.endedAt = performance.now();
  page.status = status;
  if (restartWanted) { setTimeout(run, 0); return; }
  document.body.classList.add('ended');
  if (replayEnded()) return;
  const unsaved = page.storageProblem || page.owner === false ? ' Its state could not be saved.' : '';
  say('Orbshift has ended.' + unsaved, 'Play again', run);
}

export function saved() { page.saves++; }

// A run of the headless host, driven by its script, not by the page's input.
export const headless = /(^|&)headless=1(&|$)/.test(location.search.slice(1));

function started() {
  runStarts();
  page.running = true;
  page.runStartedAt = performance.now();
  loading.hidden = true;
  if (!headless && navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then((granted) => { page.persisted = granted; }, () => {});
  }
}

// The bytes counted on their way to the compiler, which starts on the first.
function counted(response) {
  const total = response.headers.get('content-encoding') ? 0 : Number(response.headers.get('content-length')) || 0;
  const reader = response.body.getReader();
  let received = 0;
  return new ReadableStream({
    pull: (controller) => reader.read().then((part) => {
      if (part.done) { controller.close(); return; }
      received += part.value.length;
      loading.textContent = 'Loading Orbshift… ' + Math.round(received / 1024) + ' KB' +
                            (total ? ' of ' + Math.round(total / 1024) + ' KB' : '');
      controller.enqueue(part.value);
    }),
  });
}

function instantiate(imports, receive) {
  if (typeof WebAssembly !== 'object') return {};  // said as the page started
  fetch('orbshift.wasm').then((response) => {
    if (!response.ok) throw new Error('the server answered ' + response.status);
    const code = new Response(counted(response), { headers: { 'Content-Type': 'application/wasm' } });
    if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(code, imports);
    return code.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
  }).then((result) => {
    receive(result.instance, result.module);
  }, (error) => {
    failed('Orbshift cannot start: its code (orbshift.wasm) did not load: ' + (error && error.message || error) +
           '. Reload the page to try again.');
  });
  return {};
}

function aborted(what) {
  page.running = false;
  failed('Orbshift stopped: ' + what + '. Reload the page to start it again.');
}

// The program's script, which runs the program once its code has come.
export function load() {
  window.Module = {
    print: (line) => { console.log(line); },
    printErr: (line) => { console.error(line); replayWarned(line); },
    instantiateWasm: instantiate,
    onRuntimeInitialized: started,
    onAbort: aborted,
  };
  if (typeof WebAssembly !== 'object') {
    failed('Orbshift cannot start: this browser does not run WebAssembly.');
    return;
  }
  const script = document.createElement('script');
  script.src = 'orbshift.js';
  script.onerror = () => {
    failed('Orbshift cannot start: its code (orbshift.js) did not load. Reload the page to try again.');
  };
  document.body.append(script);
}

// What the page asks the running program (program/page_answers.cpp).
let answer = null;
export function contestEntryFound(entry) { answer = entry; }
export function statsRowFound(cells, scores, dates) {
  answer.push({ cells, scores: scores.map((score, i) => ({ score, date: dates[i] })) });
}
export function progressFileFound(bytes, problem) { answer = { bytes, problem }; }

// The statistics as `orbshift --stats` prints them: the headings, then a
// row a game type and level with games, each with its last finished
// scores, oldest first ({ score, date: YYYYMMDD }).
export function statsTable() {
  answer = [];
  window.Module._orbshift_find_stats();
  const [headings, ...rows] = answer;
  return { headings: headings.cells, rows };
}

// The progress file of the store, as `orbshift --export` writes it: its
// bytes, or the program's line on why it cannot (`problem`).
export function progressFile() {
  answer = null;
  window.Module._orbshift_export_progress();
  return answer;
}

// Why the program would refuse the file held for import; '' when it takes it.
export function importProblem() {
  return window.Module.UTF8ToString(window.Module._orbshift_import_problem());
}

// The best result of the level the game is set to: level, levelName, score
// (0: none yet), code, name and the replay kept for it (empty: none).
export function contestEntry() {
  answer = null;
  window.Module._orbshift_find_contest_entry();
  return answer;
}

// The level's and the game type's names as the program spells them; null past the last.
export function levelName(level) {
  return window.Module.UTF8ToString(window.Module._orbshift_level_name(level)) || null;
}
export function gameTypeName(type) {
  return window.Module.UTF8ToString(window.Module._orbshift_game_type_name(type)) || null;
}

// The game as it is now, handed to orbshiftPage.gameViewed.
export function readGame() {
  window.Module._orbshift_read_game();
}
