// "Daily game": today's challenges from the contest server, an attempt at
// the one chosen (a player's first there ranks, a later one is practice),
// the program run again to play its game, and the game's replay submitted
// through the outbox when it ends; the mark, place and streak show beside
// the game. The player's key shows once made, to copy to another device.
import { playerKey, server, showAnswers, submit, usePlayerKey } from './contest_server.js';
import { runAgain } from './loading.js';
import { page } from './state.js';
import { base64 } from './storage.js';

const NameItem = 'orbshift-contest/name';
const choice = document.getElementById('daily-challenge');
const nameField = document.getElementById('daily-name');
const shown = document.getElementById('daily-answer');
const keyLine = document.getElementById('player-key');
const keyText = document.getElementById('player-key-text');
let challenges = [];
let playing = null;  // the attempt whose game the program was run for, and its key
let asking = false;  // an attempt asked for and not answered: a second tap asks for none

function dayOf(date) { return Math.round(Date.parse(date + 'T00:00:00Z') / 86400000); }

function unreachable(error) {
  return error instanceof TypeError ? 'the contest server cannot be reached' : error.message;
}

function fetchJson(path, options) {
  return fetch(server + path, options).then((response) => response.json().then((answer) => {
    if (!response.ok) throw new Error(answer.reason || 'the contest server answered ' + response.status);
    return answer;
  }));
}

// The day's challenges, in the same order every day, so that the one chosen stays chosen.
function loadChallenges() {
  return fetchJson('/api/challenges/today', { cache: 'no-store' }).then((today) => {
    const chosen = choice.value;
    challenges = today.challenges;
    choice.replaceChildren(...challenges.map((challenge, index) =>
      new Option(challenge.type_name + ' ' + challenge.level_name, String(index))));
    if (chosen) choice.value = chosen;
    choice.disabled = false;
  });
}

function showKey() {
  const key = playerKey();
  keyLine.hidden = !key;
  keyText.textContent = key || '';
}

function remember(name) {
  try { localStorage.setItem(NameItem, name); } catch (e) { /* asked again next time */ }
}

function start() {
  if (asking) return;
  const name = nameField.value.trim();
  if (!name) {
    shown.textContent = 'Enter the name to rank under first.';
    nameField.focus();
    return;
  }
  remember(name);
  const key = playerKey(true);
  showKey();
  shown.textContent = 'Asking for today\'s game…';
  asking = true;
  // Asked again each time: a page left open past 00:00 UTC has yesterday's.
  loadChallenges().then(() => {
    const challenge = challenges[Number(choice.value) || 0];
    return fetchJson('/api/attempts', {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      // With the name, so that one the game could not rank under is refused before it is played.
      body: JSON.stringify({ key, challenge: String(challenge.id), name }),
    });
  }).then((attempt) => {
    const challenge = attempt.challenge;
    const label = challenge.type_name + ' ' + challenge.level_name + ' of ' + challenge.date;
    const kind = attempt.ranked ? 'your first try, it ranks.' : 'practice, never ranked.';
    playing = { attempt: attempt.attempt, key, name, label, kind,
                begins: 'game seed ' + challenge.seed + ' type ' + challenge.type + ' level ' + challenge.level + ' ' };
    page.challenge = { id: challenge.id, day: dayOf(challenge.date), type: challenge.type,
                       level: challenge.level, seed: challenge.seed };
    shown.textContent = 'Daily game, ' + label + ': ' + kind + ' Tap PLAY.';
    runAgain();
  }).catch((error) => { shown.textContent = 'No daily game: ' + unreachable(error) + '.'; })
    .finally(() => { asking = false; });
}

function answerText(answer, entry) {
  const game = 'Daily game, ' + entry.label + ': ';
  if (!answer.accepted) return game + 'not accepted: ' + answer.reason + '.';
  const daily = answer.daily || {};
  if (!daily.ranked) {
    return game + 'score ' + answer.score + ', ' + answer.mark + ' (not ranked' + (daily.why ? ': ' + daily.why : '') + ').';
  }
  return game + 'score ' + answer.score + ', ' + answer.mark + ': place ' + daily.place + ', streak ' +
    daily.streak + (daily.streak === 1 ? ' day.' : ' days.');
}

showAnswers('daily', (answer, waiting, entry) => {
  shown.textContent = answer ? answerText(answer, entry) : 'Daily game, ' + entry.label + ', not sent yet: ' + waiting;
});

// What library.js asks of the page: the challenge the next run plays
// (taken once), and its replay at its game's end.
export function takeChallenge() {
  const challenge = page.challenge;
  page.challenge = null;
  return challenge;
}

// The program traces each game as it begins: once the challenge's has,
// PLAY is no longer to be tapped.
export function dailyTraced(line) {
  if (playing && line.startsWith(playing.begins)) shown.textContent = 'Daily game, ' + playing.label + ': playing, ' + playing.kind;
}

export function challengeEnded(replay) {
  if (!playing) return;
  const game = playing;
  playing = null;
  shown.textContent = 'Daily game, ' + game.label + ': sending…';
  // The attempt's key, whatever key this page or another tab took meanwhile.
  submit('daily', { name: game.name, key: game.key, attempt: game.attempt, replay: base64(replay) },
         { label: game.label });
}

document.getElementById('daily-start').addEventListener('click', start);
document.getElementById('player-key-copy').addEventListener('click', () => {
  const key = playerKey();
  if (!key) return;
  const copied = navigator.clipboard ? navigator.clipboard.writeText(key) : Promise.reject(new Error());
  copied.then(() => { shown.textContent = 'Your player key is copied: keep it to play as you on another device.'; },
              () => { getSelection().selectAllChildren(keyText); });
});
document.getElementById('player-key-use').addEventListener('click', () => {
  const pasted = prompt('Your player key from another device (32 hexadecimal digits):');
  if (pasted === null) return;
  shown.textContent = usePlayerKey(pasted) ? 'This page now plays with that key.' : 'That is not a player key: this page\'s stays.';
  showKey();
});
try { nameField.value = localStorage.getItem(NameItem) || ''; } catch (e) { /* none kept */ }
showKey();
loadChallenges().catch(() => { choice.replaceChildren(new Option('Today\'s challenges: offline')); });
addEventListener('online', () => { if (!challenges.length) loadChallenges().catch(() => {}); });
