// The program's cues through WebAudio, once the player has touched the page.
let audio = null, playing = null, asked = null;
const sounds = {};
// A cue asked for this long before the activation that lets sound start
// is the one that activation's press asked for: it plays once sound runs.
const PressMs = 1000;

function decoded(cue) {
  if (!sounds[cue.resourceId]) sounds[cue.resourceId] = audio.decodeAudioData(cue.wave.buffer).catch(() => null);
  return sounds[cue.resourceId];
}

// A new cue replaces the one playing.
function replace(buffer) {
  if (!buffer || audio.state !== 'running') return;
  if (playing) playing.stop();
  playing = audio.createBufferSource();
  playing.buffer = buffer;
  playing.connect(audio.destination);
  playing.start();
}

function playAsked() {
  if (!asked || audio.state !== 'running') return;
  const cue = asked;
  asked = null;
  decoded(cue).then(replace);
}

// A browser lets sound start only inside a user activation (a mouse's press,
// a finger's lift, not its touch): each one creates or resumes the context,
// a resume of its own in place of any still pending. Taken before the
// page's handlers, so that a cue the press asks for finds the context.
function startAudio(event) {
  if (event.type === 'pointerdown' && event.pointerType !== 'mouse') return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  if (!audio) {
    try { audio = new Context(); } catch (e) { return; }
    audio.addEventListener('statechange', playAsked);
  }
  if (asked && performance.now() - asked.at > PressMs) asked = null;
  if (audio.state === 'running') playAsked();
  else audio.resume().then(playAsked, () => {});
}
for (const type of ['pointerdown', 'pointerup', 'touchend', 'click', 'keydown']) {
  document.addEventListener(type, startAudio, { capture: true, passive: true });
}

// Decoded once a cue. Until sound runs the cue waits for the activation
// that starts it, the last one asked for.
export function play(wave, resourceId) {
  const cue = { wave, resourceId, at: performance.now() };
  if (audio && audio.state === 'running') decoded(cue).then(replace);
  else asked = cue;
}
