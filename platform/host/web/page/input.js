// Input queued for the web host: the stylus (pointer, touch drags as the
// wheel), the keys, what an on-screen keyboard or an input method types,
// the page hidden or left; and the program's wait for it.
import { Height, Width, canvas, keepScaleForText } from './layout.js';
import { page } from './state.js';

// Event kinds in the order of the web host's PageEventKind.
export const PointerDown = 0, PointerUp = 1, PointerMove = 2, KeyDown = 3, KeyUp = 4, Text = 5, Wheel = 6,
  FocusLost = 7, FocusGained = 8, Suspend = 9, Close = 10, TargetTap = 11;
// Modifier bits of the device.
const ModAlt = 1, ModControl = 2, ModShift = 4;
const VirtualKeys = {
  Backspace: 0x08, Tab: 0x09, Enter: 0x0D, Escape: 0x1B, ArrowLeft: 0x25, ArrowUp: 0x26,
  ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2E, Home: 0x24, End: 0x23, PageUp: 0x21,
  PageDown: 0x22, Shift: 0x10, Control: 0x11, Alt: 0x12, ' ': 0x20, F1: 0x70, F10: 0x79,
  ContextMenu: 0x5D,
};

// What an on-screen keyboard types lands here; it keeps one blank, so that
// a backspace always has something to delete.
const keyboard = document.getElementById('keyboard');
const KeyboardBlank = ' ';
let waiter = null, waitTimer = null, stylusHeld = false, textWanted = false;
// Escape gave the keyboard back: keys are the page's until the game is focused again.
let keysLeft = false;

export function queue(event) {
  page.events.push(event);
  wake();
}

export function waitForInput(milliseconds, wakeUp) {
  waiter = wakeUp;
  if (milliseconds >= 0) waitTimer = setTimeout(wake, milliseconds);
}

export function wake() {
  if (!waiter) return;
  const wakeUp = waiter;
  waiter = null;
  clearTimeout(waitTimer);
  wakeUp();
}

function modifiers(event) {
  return (event.altKey ? ModAlt : 0) | (event.ctrlKey ? ModControl : 0) | (event.shiftKey ? ModShift : 0);
}

function screenPoint(event) {
  const box = canvas.getBoundingClientRect();
  return { x: Math.floor((event.clientX - box.left) * Width / box.width),
           y: Math.floor((event.clientY - box.top) * Height / box.height) };
}

function pointer(kind, event) {
  const at = screenPoint(event);
  queue([kind, at.x, at.y, 0, 0, 0, 0]);
}

// A finger dragged up or down scrolls the text under it as the wheel
// does, one notch for every NotchPixels screen pixels; the press that
// began the drag is let go off the screen, so that nothing is tapped.
const NotchPixels = 39, DragStart = 6;  // three lines of the dialog font, as a notch scrolls
let drag = null;
function fingerMoved(event) {
  const at = screenPoint(event);
  if (!drag.scrolling && Math.abs(at.y - drag.y) < DragStart) return false;
  if (!drag.scrolling) {
    drag.scrolling = true;
    queue([PointerUp, -1, -1, 0, 0, 0, 0]);
  }
  const notches = Math.trunc((at.y - drag.y) / NotchPixels);
  if (notches) {
    queue([Wheel, drag.x, drag.startY, 0, 0, 0, notches]);
    drag.y += notches * NotchPixels;
  }
  return true;
}

function virtualKey(event) {
  if (event.key in VirtualKeys) return VirtualKeys[event.key];
  if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3);
  if (/^Digit[0-9]$/.test(event.code)) return event.code.charCodeAt(5);
  return 0;
}

function key(kind, event) {
  if (event.isComposing || event.keyCode === 229) return;  // an input method's, typed through it
  // Outside the game Tab moves the page's focus (onto the canvas first);
  // once Escape gave the keyboard back, every key is the page's, and so is
  // every key while another control of the page has the focus.
  const focus = document.activeElement;
  const inGame = focus === canvas || focus === keyboard;
  const nowhere = !focus || focus === document.body;
  if (!inGame && (keysLeft || event.key === 'Tab' || !nowhere)) return;
  const code = virtualKey(event);
  if (code) queue([kind, 0, 0, code, modifiers(event), 0, 0]);
  const typed = kind === KeyDown && [...event.key].length === 1 && !event.ctrlKey && !event.metaKey;
  if (typed) queue([Text, 0, 0, 0, 0, event.key.codePointAt(0), 0]);
  // The game's keys are its own: F1 shows its rules, not the browser's help.
  if (code || typed) event.preventDefault();
}

canvas.addEventListener('pointerdown', (event) => {
  if (!event.isPrimary || event.button !== 0) return;
  commitComposition();
  (textWanted ? keyboard : canvas).focus({ preventScroll: true });
  canvas.setPointerCapture(event.pointerId);
  stylusHeld = true;
  const at = screenPoint(event);
  drag = event.pointerType === 'touch' ? { x: at.x, y: at.y, startY: at.y, scrolling: false } : null;
  pointer(PointerDown, event);
  event.preventDefault();
});
// A mouse moving without a button held is the desktop's hover: it hides
// the keyboard cursor and highlights an open menu's items.
canvas.addEventListener('pointermove', (event) => {
  if (stylusHeld && event.isPrimary && drag && fingerMoved(event)) return;
  if ((stylusHeld && event.isPrimary) || (!stylusHeld && event.pointerType === 'mouse')) {
    pointer(PointerMove, event);
  }
});
function release(event) {
  if (!stylusHeld || !event.isPrimary) return;
  stylusHeld = false;
  const scrolled = drag && drag.scrolling;
  drag = null;
  if (!scrolled) pointer(PointerUp, event);
}
canvas.addEventListener('pointerup', release);
canvas.addEventListener('pointercancel', release);
canvas.addEventListener('wheel', (event) => {
  const notches = -Math.sign(event.deltaY);
  if (notches) {
    const at = screenPoint(event);
    queue([Wheel, at.x, at.y, 0, 0, 0, notches]);
  }
  event.preventDefault();
}, { passive: false });
document.addEventListener('keydown', (event) => { key(KeyDown, event); });
document.addEventListener('keyup', (event) => { key(KeyUp, event); });
// Keys of a real keyboard came as keydown and typed nothing here. What an
// on-screen keyboard or an input method types reaches the edit as the
// change from the text the edit was last given: backspaces for what went,
// then what came, so that a replaced word is replaced once. A word being
// composed shows as it is typed; once committed, the field starts afresh.
let given = KeyboardBlank, composing = false;
function typeChanges() {
  const now = [...keyboard.value], before = [...given];
  let same = 0;
  while (same < now.length && same < before.length && now[same] === before[same]) same++;
  for (let gone = textWanted ? before.length - same : 0; gone > 0; gone--) {
    queue([KeyDown, 0, 0, VirtualKeys.Backspace, 0, 0, 0]);
    queue([KeyUp, 0, 0, VirtualKeys.Backspace, 0, 0, 0]);
  }
  if (textWanted) for (const character of now.slice(same)) queue([Text, 0, 0, 0, 0, character.codePointAt(0), 0]);
  given = keyboard.value;
  if (!composing) keyboard.value = given = KeyboardBlank;
}
keyboard.addEventListener('compositionstart', () => { composing = true; });
keyboard.addEventListener('compositionend', () => {
  composing = false;
  typeChanges();
});
keyboard.addEventListener('input', typeChanges);

// A tap elsewhere commits the word being composed: the input method ends it
// as the field loses the focus.
function commitComposition() {
  if (composing && document.activeElement === keyboard) keyboard.blur();
}

// A hidden page may be ended without a word, a page left goes: the
// program saves as at its close, inside the handler, and goes on.
function suspend() {
  if (page.running && waiter) queue([Suspend, 0, 0, 0, 0, 0, 0]);
}
document.addEventListener('visibilitychange', () => {
  queue([document.hidden ? FocusLost : FocusGained, 0, 0, 0, 0, 0, 0]);
  if (document.hidden) suspend();
});
window.addEventListener('pagehide', suspend);
document.addEventListener('freeze', suspend);
document.addEventListener('contextmenu', (event) => { event.preventDefault(); });

canvas.addEventListener('focus', () => { keysLeft = false; });

export function leaveKeyboard() {
  keysLeft = true;
  canvas.blur();
}

// The edit is in the tab order and the accessibility tree only while it takes text.
export function wantText(wanted) {
  textWanted = wanted;
  given = KeyboardBlank;
  keyboard.tabIndex = wanted ? 0 : -1;
  keyboard.setAttribute('aria-hidden', String(!wanted));
  keepScaleForText(wanted);
  if (wanted) {
    keyboard.value = KeyboardBlank;
    keyboard.focus({ preventScroll: true });
  } else if (document.activeElement === keyboard) {
    canvas.focus({ preventScroll: true });
  }
}
