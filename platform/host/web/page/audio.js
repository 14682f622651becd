// The program's cues through WebAudio, once a tap or a key asked for sound.
let audio = null, playing = null, resuming = null;
const sounds = {};

// The context starts in the tap that asked for sound; cues asked for while
// it resumes play once it runs.
export function startAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  if (!audio) {
    try { audio = new Context(); } catch (e) { return; }
  }
  if (audio.state !== 'running' && !resuming) {
    resuming = audio.resume().catch(() => {}).then(() => { resuming = null; });
  }
}

// Decoded once a cue; a new cue replaces the one playing.
export function play(wave, resourceId) {
  if (!audio || (audio.state !== 'running' && !resuming)) return;
  if (!sounds[resourceId]) sounds[resourceId] = audio.decodeAudioData(wave.buffer).catch(() => null);
  Promise.all([sounds[resourceId], resuming]).then(([buffer]) => {
    if (!buffer || audio.state !== 'running') return;
    if (playing) playing.stop();
    playing = audio.createBufferSource();
    playing.buffer = buffer;
    playing.connect(audio.destination);
    playing.start();
  });
}
