// "Submit best result": sends the best result of the level the game is set
// to, with the replay the store kept for it, as the running program gives
// them, to the contest server through its API and the page's outbox; the
// answer shows under the link.
import { playerKey, server, showAnswers, submit } from './contest_server.js';
import { contestEntry } from './loading.js';
import { page } from './state.js';
import { base64 } from './storage.js';

function submission() {
  if (!page.running) {
    return { problem: page.status === null ? 'Orbshift has not started yet.'
                                           : 'Orbshift has ended: play again to submit its best result.' };
  }
  const best = contestEntry();
  if (best.score === 0) return { problem: 'No result at ' + best.levelName + ' yet.' };
  return { name: best.name, code: best.code, replay: base64(best.replay), key: playerKey(true) };
}

function answerText(answer) {
  if (answer.accepted) {
    return 'Accepted: ' + answer.level + ', score ' + answer.score + ', rank ' + answer.rank +
      (answer.verified ? ', verified by its replay.' : ', not verified (no replay).');
  }
  return 'Not accepted: ' + answer.reason + '.';
}

const shown = document.getElementById('contest-answer');
showAnswers('best', (answer, waiting) => {
  shown.textContent = answer ? answerText(answer) : 'Not sent yet: ' + waiting;
});

function send(event) {
  event.preventDefault();
  const sent = submission();
  if (sent.problem) { shown.textContent = sent.problem; return; }
  shown.textContent = 'Sending...';
  submit('best', sent);
}

const link = document.getElementById('contest-submit');
link.href = server + '/contest';
link.addEventListener('click', send);
