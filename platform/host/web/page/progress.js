// The progress file: "Export progress" downloads the store's, as the
// program writes it for `orbshift --export`; "Import progress" takes one
// in through the program's import, which the next run makes before it
// reads the store (the run under way ends first, saving its game).
import { Suspend, queue } from './input.js';
import { say } from './layout.js';
import { headless, importProblem, progressFile, runAgain } from './loading.js';
import { page } from './state.js';
import { statisticsMayChange } from './statistics.js';

let afterSave = null, toImport = null;

function whyNot() {
  if (page.status === null && !page.running) return 'Orbshift has not started yet.';
  if (!page.running) return 'Orbshift has ended: play again first.';
  if (page.watching) return 'A replay is showing: play your own game first.';
  return null;
}

function localDate() {
  const now = new Date();
  return [now.getFullYear(), now.getMonth() + 1, now.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
}

function download(file) {
  if (file.problem) { say(file.problem[0].toUpperCase() + file.problem.slice(1) + '.'); return; }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([file.bytes], { type: 'application/octet-stream' }));
  link.download = 'orbshift-progress-' + localDate() + '.orbs';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  say('Your progress is in ' + link.download + ': import it on another page or with orbshift --import.');
}

// The program saves as at a close first, so that the file holds the game
// as it stands; a headless run saves by its script.
function exportProgress() {
  const problem = whyNot();
  if (problem) { say(problem); return; }
  if (headless) { download(progressFile()); return; }
  afterSave = () => download(progressFile());
  queue([Suspend, 0, 0, 0, 0, 0, 0]);
}

// The save the page asked for is done.
export function saved() {
  const then = afterSave;
  afterSave = null;
  if (then && page.running) then();
}

function importProgress(file) {
  const problem = whyNot();
  if (problem) { say(problem); return; }
  file.arrayBuffer().then((buffer) => {
    toImport = { name: file.name, bytes: new Uint8Array(buffer) };
    const refused = importProblem();
    if (refused) {
      toImport = null;
      say(file.name + ': cannot import: ' + refused + '; nothing was changed.');
      return;
    }
    runAgain();
  });
}

// The file the next run imports, as the web host asks for it.
export function fileToImport() { return toImport && toImport.bytes; }

export function imported(message) {
  const name = toImport.name;
  toImport = null;
  say(name + ': ' + message + '.');
  statisticsMayChange();
}

document.getElementById('export-progress').addEventListener('click', exportProgress);
// A button, which the keyboard reaches, chooses the file.
document.getElementById('import-progress').addEventListener('click', () => document.getElementById('import-file').click());
document.getElementById('import-file').addEventListener('change', (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (file) importProgress(file);
});
