// The page around the program: its modules by concern, and orbshiftPage,
// what the web host's calls (library.js) and the tests reach of them.
import { play } from './audio.js';
import { leaveKeyboard, waitForInput, wake, wantText } from './input.js';
import { sendKept } from './contest_server.js';
import { challengeEnded, dailyTraced, takeChallenge } from './daily.js';
import { cursor, present, tell, traced } from './layout.js';
import { contestEntryFound, ended, load, progressFileFound, saved, statsRowFound } from './loading.js';
import './offline.js';
import * as reader from './reader.js';
import { fileToImport, imported, saved as savedForExport } from './progress.js';
import { shareStart } from './sharing.js';
import { page } from './state.js';
import { statisticsMayChange } from './statistics.js';
import { base64, claimStore, item, removeItem, setItem } from './storage.js';
import { replayTraced } from './watching.js';

function traceRead(line) {
  traced(line);
  replayTraced(line);
  reader.traced(line);
  dailyTraced(line);
}

// The statistics change as the program traces its moves and opens its dialogs.
const followed = (show) => (text) => { show(text); statisticsMayChange(); };

Object.assign(page, {
  present: (...picture) => { present(...picture); reader.screenChanged(); },
  cursor: (shown, left, top, width, height, edge, colour, target) => {
    cursor(shown, left, top, width, height, edge, colour);
    reader.cursorMoved(shown, target);
  },
  traced: followed(traceRead), gameViewed: reader.gameViewed,
  tell: followed(tell), leaveKeyboard, wantText, waitForInput, wake, play,
  claimStore, item, setItem, removeItem, base64, shareStart, ended, contestEntryFound, statsRowFound,
  progressFileFound, fileToImport, imported, saved: () => { saved(); savedForExport(); },
  takeChallenge, challengeEnded,
});
window.orbshiftPage = page;
load();
sendKept();
