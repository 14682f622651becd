// The page around the program: its modules by concern, and orbshiftPage,
// what the web host's calls (library.js) and the tests reach of them.
import { play } from './audio.js';
import { leaveKeyboard, waitForInput, wake, wantText } from './input.js';
import { cursor, present, tell, traced } from './layout.js';
import { contestEntryFound, ended, load, saved } from './loading.js';
import './offline.js';
import * as reader from './reader.js';
import { shareStart } from './sharing.js';
import { page } from './state.js';
import { base64, claimStore, item, removeItem, setItem } from './storage.js';
import { replayTraced } from './watching.js';

function traceRead(line) {
  traced(line);
  replayTraced(line);
  reader.traced(line);
}

Object.assign(page, {
  present: (...picture) => { present(...picture); reader.screenChanged(); },
  cursor: (shown, left, top, width, height, edge, colour, target) => {
    cursor(shown, left, top, width, height, edge, colour);
    reader.cursorMoved(shown, target);
  },
  traced: traceRead, gameViewed: reader.gameViewed,
  tell, leaveKeyboard, wantText, waitForInput, wake, play,
  claimStore, item, setItem, removeItem, base64, shareStart, saved, ended, contestEntryFound,
});
window.orbshiftPage = page;
load();
