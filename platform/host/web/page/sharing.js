// A shared start is a link whose first new game starts from a seed of its
// own (#seed=N); a replay chosen from the disk opens as ?replay=, which
// plays it without touching the store.
import { say } from './layout.js';
import { base64 } from './storage.js';

// Through the system's share sheet where there is one, else copied; the
// link stays in the notice, where it can be selected.
export function shareStart() {
  const seed = crypto.getRandomValues(new Uint32Array(1))[0] || 1;
  const link = location.origin + location.pathname + '#seed=' + seed;
  const told = 'Whoever opens ' + link + ' starts from the same first board.';
  say(told);
  const copy = () => {
    if (navigator.clipboard) navigator.clipboard.writeText(link).then(() => say(told + ' Link copied.'), () => {});
  };
  if (!navigator.share) copy();
  else navigator.share({ title: 'Orbshift', url: link }).catch((error) => { if (error.name !== 'AbortError') copy(); });
  return link;
}
document.getElementById('share-start').addEventListener('click', shareStart);

document.getElementById('replay-file').addEventListener('change', (event) => {
  const file = event.target.files[0];
  if (!file) return;
  file.arrayBuffer().then((buffer) => {
    const encoded = base64(new Uint8Array(buffer)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    location.href = location.pathname + '?replay=' + encoded;
  });
});
