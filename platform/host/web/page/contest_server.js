// The contest server whose address the build set, the player's key, and the
// page's outbox: a submission is kept in local storage until the server has
// answered it, so that one made offline, or while the server could not
// verify it (503) or took no more (429), is sent again when the network
// returns or the page starts. Each goes with an Idempotency-Key of its own,
// which the server answers as it answered the first: recorded once.
export const server = '@ORBSHIFT_CONTEST_SERVER@';

const KeyItem = 'orbshift-contest/player-key';
const OutboxItem = 'orbshift-contest/outbox';
const answerShown = {};  // kind -> what shows a submission's answer
const sending = new Set();  // ids on their way
let keptKey = null;  // the key while storage cannot keep it

function readText(name) {
  try { return localStorage.getItem(name); } catch (e) { return null; }
}

function writeText(name, text) {
  try { localStorage.setItem(name, text); return true; } catch (e) { return false; }
}

// 128 random bits as 32 lowercase hexadecimal digits.
export function randomHex() {
  return Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export function isPlayerKey(text) { return /^[0-9a-f]{32}$/.test(text || ''); }

// The player's key: null until the first submission makes it (`make`).
export function playerKey(make = false) {
  const stored = readText(KeyItem);
  if (isPlayerKey(stored)) return stored;
  if (!keptKey && make) keptKey = randomHex();
  if (keptKey) writeText(KeyItem, keptKey);
  return keptKey;
}

// A key moved here from another device takes this one's place; false when
// it is not a key or storage cannot keep it.
export function usePlayerKey(text) {
  const key = (text || '').trim().toLowerCase();
  if (!isPlayerKey(key)) return false;
  keptKey = key;
  return writeText(KeyItem, key);
}

function outbox() {
  try {
    const list = JSON.parse(readText(OutboxItem) || '[]');
    return Array.isArray(list) ? list.filter((entry) => entry && typeof entry.id === 'string') : [];
  } catch (e) {
    return [];  // not ours: nothing to send
  }
}

function keepOutbox(list) {
  if (list.length) return writeText(OutboxItem, JSON.stringify(list));
  try { localStorage.removeItem(OutboxItem); } catch (e) { /* nothing kept then */ }
  return true;
}

function remove(id) { keepOutbox(outbox().filter((entry) => entry.id !== id)); }

// `show(answer)` for the answers to submissions of `kind`, and
// `show(null, why)` while one waits in the outbox.
export function showAnswers(kind, show) { answerShown[kind] = show; }

function tell(entry, answer, waiting) {
  const show = answerShown[entry.kind];
  if (show) show(answer, waiting, entry);
}

function send(entry) {
  if (sending.has(entry.id)) return Promise.resolve();
  sending.add(entry.id);
  return fetch(server + '/api/submissions', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Idempotency-Key': entry.id },
    body: JSON.stringify(entry.body),
  }).then((response) => {
    if (response.status === 503 || response.status === 429) {
      tell(entry, null, 'the contest server is busy: it is kept here and sent again later.');
      return;
    }
    return response.json().then((answer) => {
      remove(entry.id);
      tell(entry, answer, null);
    });
  }).catch(() => {
    tell(entry, null, 'the contest server cannot be reached: it is kept here and sent when the network returns.');
  }).finally(() => { sending.delete(entry.id); });
}

// A submission of `kind` ('best', 'daily'), kept before it is sent.
export function submit(kind, body, extra = {}) {
  const entry = { id: randomHex(), kind, body, ...extra };
  const list = outbox();
  list.push(entry);
  if (!keepOutbox(list)) tell(entry, null, 'it cannot be kept in this browser\'s storage if it fails.');
  return send(entry);
}

// Everything the outbox holds, sent again.
export function sendKept() {
  return Promise.all(outbox().map(send));
}

addEventListener('online', sendKept);
