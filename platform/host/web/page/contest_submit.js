// "Submit best result": sends the best result of the level the game is set
// to, with the replay the store kept for it, as the running program gives
// them, to the contest server whose address the build set, through its API;
// the answer shows under the link.
import { contestEntry } from './loading.js';
import { page } from './state.js';
import { base64 } from './storage.js';

const server = '@ORBSHIFT_CONTEST_SERVER@';

function submission() {
  if (!page.running) {
    return { problem: page.status === null ? 'Orbshift has not started yet.'
                                           : 'Orbshift has ended: play again to submit its best result.' };
  }
  const best = contestEntry();
  if (best.score === 0) return { problem: 'No result at ' + best.levelName + ' yet.' };
  return { name: best.name, code: best.code, replay: base64(best.replay) };
}

function answerText(answer) {
  if (answer.accepted) {
    return 'Accepted: ' + answer.level + ', score ' + answer.score + ', rank ' + answer.rank +
      (answer.verified ? ', verified by its replay.' : ', not verified (no replay).');
  }
  return 'Not accepted: ' + answer.reason + '.';
}

function submit(event) {
  event.preventDefault();
  const shown = document.getElementById('contest-answer');
  const sent = submission();
  if (sent.problem) { shown.textContent = sent.problem; return; }
  shown.textContent = 'Sending...';
  fetch(server + '/api/submissions', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(sent),
  }).then((response) => response.json())
    .then((answer) => { shown.textContent = answerText(answer); })
    .catch(() => { shown.textContent = 'The contest server cannot be reached.'; });
}

const link = document.getElementById('contest-submit');
link.href = server + '/contest';
link.addEventListener('click', submit);
