// The canvas at the largest whole-number scale, the picture and the keyboard
// cursor on it, and what the page says: the notice above the game, the live
// region, the loading line and failures.
import { levelName } from './loading.js';
import { page } from './state.js';

export const Width = 240, Height = 320;

export const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const noticeAction = document.getElementById('notice-action');
export const loading = document.getElementById('loading');
const status = document.getElementById('status');
const panel = document.getElementById('stats-panel');
const PanelGap = 8;
// The picture last presented and the keyboard cursor drawn over it.
let picture = null, cursorShown = null;
let textWanted = false, fitted = null;

const above = document.getElementById('above'), controls = document.getElementById('controls');

// The device pixel at or after `from`, as near `wanted` as lies at most `room` on.
function placed(from, room, wanted) {
  const first = Math.ceil(from - 1e-6), last = Math.floor(from + room + 1e-6);
  return Math.min(Math.max(Math.round(wanted), first), Math.max(first, last));
}

// The scale comes from the layout viewport less the lines above the game
// and the controls below it: whole device pixels for every screen pixel,
// and the canvas's corner on a device pixel. Layout keeps 1/64 of a CSS
// pixel, which a third of one is not: the canvas keeps its own size and
// is moved and scaled by a transform, which keeps them whole. An on-screen
// keyboard shortens the window while an edit takes text: the scale then
// stays, and the controls step aside.
export function fit() {
  const ratio = window.devicePixelRatio || 1;
  const root = document.documentElement, style = getComputedStyle(document.body);
  const insetLeft = parseFloat(style.paddingLeft) || 0, insetTop = (parseFloat(style.paddingTop) || 0) + above.offsetHeight;
  const width = root.clientWidth - insetLeft - (parseFloat(style.paddingRight) || 0);
  const height = root.clientHeight - insetTop - (parseFloat(style.paddingBottom) || 0) - controls.offsetHeight;
  const room = panelRoom(width, height, ratio);
  let scale = scaleIn(width - room.width, height - room.height, ratio);
  const keyboardShown = textWanted && fitted && fitted.width === width && height < fitted.height;
  if (keyboardShown) scale = Math.max(scale, fitted.scale);
  else fitted = { width, height, scale };
  const freeWidth = (width - room.width) * ratio - Width * scale, freeHeight = (height - room.height) * ratio - Height * scale;
  const left = placed(insetLeft * ratio, freeWidth, insetLeft * ratio + freeWidth / 2);
  const top = placed(insetTop * ratio, keyboardShown ? 0 : freeHeight, insetTop * ratio + freeHeight / 2);
  canvas.style.transform = 'translate(' + left / ratio + 'px, ' + top / ratio + 'px) scale(' + scale / ratio + ')';
  placePanel({ left: left / ratio, top: top / ratio, width: Width * scale / ratio, height: Height * scale / ratio },
             room, insetTop + height);
  controls.style.visibility = keyboardShown ? 'hidden' : '';
}

function scaleIn(width, height, ratio) {
  return Math.max(1, Math.floor(Math.min(width * ratio / Width, height * ratio / Height)));
}

// The open statistics panel takes room beside the game where the game
// keeps as large a scale there as below it, else below it (a phone upright).
function panelRoom(width, height, ratio) {
  if (panel.hidden) return { width: 0, height: 0 };
  const beside = { width: panel.offsetWidth + PanelGap, height: 0 };
  const below = { width: 0, height: panel.scrollHeight + PanelGap };
  const besideScale = scaleIn(width - beside.width, height, ratio);
  const besideFits = Width * besideScale / ratio + beside.width <= width;
  return besideFits && besideScale >= scaleIn(width, height - below.height, ratio) ? beside : below;
}

// Beside the game, as high as it; or below it, down to the controls.
function placePanel(game, room, bottom) {
  if (panel.hidden) return;
  if (room.width) {
    panel.style.left = (game.left + game.width + PanelGap) + 'px';
    panel.style.top = game.top + 'px';
    panel.style.maxHeight = game.height + 'px';
  } else {
    panel.style.left = Math.max(0, game.left + (game.width - panel.offsetWidth) / 2) + 'px';
    panel.style.top = (game.top + game.height + PanelGap) + 'px';
    panel.style.maxHeight = Math.max(0, bottom - game.top - game.height - PanelGap) + 'px';
  }
}

// While an edit takes text the scale stays as the window shortens.
export function keepScaleForText(wanted) {
  textWanted = wanted;
  if (!wanted) fit();
}

// One line above the game, never over it; an action button when it offers one.
export function say(text, action, onAction) {
  noticeText.textContent = text;
  noticeAction.textContent = action || '';
  noticeAction.onclick = onAction || null;
  notice.hidden = !text;
  fit();
}

// The first failure says what went wrong; what follows from it says less.
export function failed(text) {
  if (loading.className === 'failed') return;
  loading.textContent = text;
  loading.hidden = false;
  loading.className = 'failed';
  canvas.hidden = true;
}

// The program gives the cursor's look (its edge in pixels, its colour as
// 0xRRGGBB) with its place.
function drawCursor() {
  if (!cursorShown) return;
  const c = cursorShown;
  context.fillStyle = '#' + c.colour.toString(16).padStart(6, '0');
  context.fillRect(c.left, c.top, c.width, c.edge);
  context.fillRect(c.left, c.top + c.height - c.edge, c.width, c.edge);
  context.fillRect(c.left, c.top, c.edge, c.height);
  context.fillRect(c.left + c.width - c.edge, c.top, c.edge, c.height);
}

// The keyboard cursor lies on the canvas over the picture, never in it.
export function cursor(shown, left, top, width, height, edge, colour) {
  const next = shown ? { left, top, width, height, edge, colour } : null;
  const before = cursorShown;
  if (JSON.stringify(next) === JSON.stringify(before)) return;
  if (before && picture) {
    context.putImageData(picture, 0, 0, before.left, before.top, before.width, before.height);
  }
  cursorShown = next;
  drawCursor();
}

export function present(rgba, left, top, width, height) {
  const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), Width, Height);
  context.putImageData(image, 0, 0, left, top, width, height);
  // A view of the program's picture, which stays its current one.
  picture = image;
  drawCursor();
  if (page.firstShownAt === null) page.firstShownAt = performance.now();
}

// The live region, read out, not shown.
export function tell(text) {
  status.textContent = text;
}

// Again when the window changes, a zoom too (its device pixel ratio with
// its size), and when what lies above or below the game does.
window.addEventListener('resize', fit);
if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
if (window.ResizeObserver) {
  const observer = new ResizeObserver(() => fit());
  observer.observe(above);
  observer.observe(controls);
}
fit();

let level = null;

// What the status line shows, after each move and when a game starts or
// resumes; the level is named as the status line names it.
export function traced(line) {
  const words = line.split(' ');
  const at = (name) => words[words.indexOf(name) + 1];
  if (words[0] === 'level') level = levelName(Number(words[1]));
  if (words[0] !== 'move' && words[0] !== 'resume') return;
  const attempts = at('attempts').split('/');
  tell('Score ' + at('score') + ', attempts ' + attempts[0] + ' of ' + attempts[1] +
       (level ? ', ' + level : ''));
}
