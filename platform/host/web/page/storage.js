// The store in local storage, one page a store (the other tabs), and what
// the page says when storage cannot keep the game.
import { say } from './layout.js';
import { runAgain } from './loading.js';
import { page } from './state.js';

const heldLocks = {}, waitingLocks = {};

const Why = { blocked: 'this browser blocks storage for this site',
              full: 'the browser\'s storage for this site is full',
              refused: 'the browser refused to store it' };

// Once a run: storage blocked, refused or full keeps nothing of this game.
function storageFailed(problem) {
  if (page.storageProblem) return;
  page.storageProblem = problem;
  say('Your game cannot be saved: ' + Why[problem] + '.');
}

// A replay (an item of the store's replays/ folder) not written: the game
// beside it may still be kept, and nothing worse was said.
function replayNotKept(problem) {
  if (page.storageProblem || page.replayNotKept) return;
  page.replayNotKept = problem;
  say('The replay of this game could not be kept: ' + Why[problem] + '.');
}

// One page a store: Web Locks where the page may use them, else a question
// on a BroadcastChannel that the owner answers. A lock once had is kept
// while the page lives, for every run; a second page waits for it and,
// once the first has closed, offers to take the store over.
export function claimStore(key, done) {
  page.storeFolder = key;
  const name = 'orbshift-store:' + key;
  function hold() {
    heldLocks[name] = true;
    return new Promise(() => {});
  }
  function second() {
    page.owner = false;
    say('Orbshift is open in another tab on this store: nothing done here is saved.');
    done(false);
  }
  page.owner = true;
  if (heldLocks[name]) { done(true); return; }
  if (navigator.locks) {
    navigator.locks.request(name, { ifAvailable: true }, (lock) => {
      if (!lock) {
        second();
        if (waitingLocks[name]) return undefined;
        waitingLocks[name] = true;
        navigator.locks.request(name, () => {
          say('The other tab of Orbshift has closed.', 'Play here with its saved game', runAgain);
          return hold();
        });
        return undefined;
      }
      done(true);
      return hold();
    });
    return;
  }
  if (!window.BroadcastChannel) { done(true); return; }
  const channel = new BroadcastChannel('orbshift-store:' + key);
  let answered = false;
  channel.onmessage = (message) => {
    if (message.data === 'owned') answered = true;
  };
  channel.postMessage('who');
  setTimeout(() => {
    if (answered) { channel.close(); second(); return; }
    channel.onmessage = (message) => {
      if (message.data === 'who') channel.postMessage('owned');
    };
    done(true);
  }, 200);
}

// Items as bytes: null when there is none, undefined when storage cannot be read.
export function item(key) {
  let text;
  try {
    text = localStorage.getItem(key);
  } catch (e) {
    storageFailed('blocked');
    return undefined;
  }
  if (text === null) return null;
  try {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch (e) {
    return undefined;  // not an item of ours
  }
}

// The page's one coding of bytes as text: the items, a replay in the
// address, the contest's submission.
export function base64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export function setItem(key, bytes) {
  try {
    localStorage.setItem(key, base64(bytes));
    return true;
  } catch (e) {
    const problem = e && e.name === 'QuotaExceededError' ? 'full' : e && e.name === 'SecurityError' ? 'blocked' : 'refused';
    (/\.orbr$/.test(key) ? replayNotKept : storageFailed)(problem);
    return false;
  }
}

export function removeItem(key) {
  try { localStorage.removeItem(key); } catch (e) { /* nothing to remove then */ }
}
