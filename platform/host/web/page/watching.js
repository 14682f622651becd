// A replay in the address (?replay=) plays in place of the player's game:
// the line above the game names it ("Replay", the game's type, level and
// score), offers its speeds and the way back to the player's own game; a
// replay that cannot be shown says why there.
import { say } from './layout.js';
import { gameTypeName, levelName, runAgain } from './loading.js';
import { page } from './state.js';

const bar = document.getElementById('replay');
const label = document.getElementById('replay-label');
const speeds = [...bar.querySelectorAll('[data-speed]')];
let shown = null;

function showLabel() {
  const parts = [shown.type, shown.level, shown.score === null ? null : 'score ' + shown.score];
  label.textContent = 'Replay: ' + parts.filter((part) => part).join(', ');
}

function chooseSpeed(speed) {
  page.speed = speed;
  for (const button of speeds) button.setAttribute('aria-pressed', String(Number(button.dataset.speed) === speed));
}
for (const button of speeds) button.addEventListener('click', () => chooseSpeed(Number(button.dataset.speed)));

// The address without the replay: the player's own game, run in place of it.
function playOwnGame() {
  history.replaceState(null, '', location.pathname);
  runAgain();
}
document.getElementById('replay-leave').addEventListener('click', playOwnGame);

// At each run of the program: whether it shows a replay, at its own speed.
export function runStarts() {
  page.watching = Boolean(new URLSearchParams(location.search).get('replay'));
  page.replayProblem = null;
  chooseSpeed(1);
  shown = { type: null, level: null, score: null };
  showLabel();
  bar.hidden = !page.watching;
  // What acts on the player's own game waits until it is back.
  document.getElementById('controls').classList.toggle('watching', page.watching);
}

// The game's type and level as it starts, its score after each move.
export function replayTraced(line) {
  if (!page.watching) return;
  const words = line.split(' ');
  const at = (name) => words[words.indexOf(name) + 1];
  if (words[0] === 'game') {
    shown.type = gameTypeName(Number(at('type')));
    shown.level = levelName(Number(at('level')));
    shown.score = 0;
  } else if (words[0] === 'level') {
    shown.level = levelName(Number(words[1]));
  } else if (words[0] === 'move' || words[0] === 'resume') {
    shown.score = Number(at('score'));
  } else {
    return;
  }
  showLabel();
}

// The program's one line on a problem, while it shows a replay: why the
// replay cannot be shown or stops.
export function replayWarned(line) {
  if (!page.watching) return;
  const reason = line.replace(/^orbshift: /, '');
  page.replayProblem = reason;
  say(reason.charAt(0).toUpperCase() + reason.slice(1) + '.', 'Play your game', playOwnGame);
}

// The end of a run that showed a replay; false for a player's game. One
// that could not be shown leaves nothing to name or speed up.
export function replayEnded() {
  if (!page.watching) return false;
  if (page.replayProblem) bar.hidden = true;
  else say('The replay has ended.', 'Play your game', playOwnGame);
  return true;
}
