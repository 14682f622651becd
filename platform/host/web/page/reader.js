// What a player who cannot see the screen reads, from the game's own state
// (program/page_answers.cpp, shell/game_view.h): the keyboard cursor's
// target, S for the game's state and B for the board, a new game, and a
// board for browsing hidden from sight, whose launchers tap as the cursor does.
import { TargetTap, queue } from './input.js';
import { tell } from './layout.js';
import { gameTypeName, levelName, readGame } from './loading.js';

const ColourNames = ['blue', 'cyan', 'green', 'magenta', 'red', 'orange'];
// The mark cut into each colour's gem, as the art tool draws it.
const MarkNames = ['plus', 'ring', 'three dots', 'cross', 'square', 'diamond'];
const EmptyCell = 6, NoLauncher = 7, HiddenLauncher = 0x80;
const TitleScreen = 1, DemoScreen = 2;
const Side = 11, Cells = 121, Launchers = 44;
// The launchers run clockwise: the top's left to right, the right side's top
// to bottom, the bottom's right to left, the left side's bottom to top.
const SideNames = ['Top', 'Right', 'Bottom', 'Left'];
const TitleButtons = ['DEMO button', 'PLAY button'];

let view = null, lines = null;

// The program's answer to readGame, decoded as shell/game_view.h lays it out;
// the launchers' lines, the board's geometry, once.
export function gameViewed(bytes) {
  if (!lines) {
    lines = [];
    for (let i = 0; i < Launchers; i++) lines.push(Array.from(bytes.subarray(175 + Side * i, 175 + Side * (i + 1))));
  }
  view = {
    title: bytes[0] === TitleScreen, demo: bytes[0] === DemoScreen, gameType: bytes[1], level: bytes[2], attemptsLeft: bytes[3], roundAttempts: bytes[4],
    coloursLeft: bytes[5], score: (bytes[6] | bytes[7] << 8 | bytes[8] << 16 | bytes[9] << 24) >>> 0,
    cells: bytes.slice(10, 10 + Cells), launchers: bytes.slice(10 + Cells, 10 + Cells + Launchers), lines,
  };
}

function game() {
  view = null;
  if (window.Module && window.Module._orbshift_read_game) readGame();
  return view;
}

const gemName = (colour) => ColourNames[colour] + ' ' + MarkNames[colour];

// Its place counted as the eye reads the side: from the left, or from the top.
export function launcherName(launcher) {
  const side = Math.floor(launcher / Side), place = launcher % Side;
  const number = side < 2 ? place + 1 : Side - place;
  return SideNames[side] + ' launcher ' + number + ' of ' + Side;
}

// The cells of the launcher's line: the empty ones before the gem it meets,
// that gem and those behind it, up to the first gem of another colour than
// the launcher's (named too) or a gap.
function ahead(state, launcher, colour) {
  const line = state.lines[launcher].map((cell) => state.cells[cell]);
  let empty = 0;
  while (empty < line.length && line[empty] === EmptyCell) empty++;
  const gems = [];
  for (let i = empty; i < line.length && line[i] !== EmptyCell; i++) {
    gems.push(ColourNames[line[i]]);
    if (i > empty && line[i] !== colour) break;
  }
  const parts = [];
  if (empty) parts.push(empty + ' empty');
  if (gems.length) parts.push((empty ? 'then ' : '') + gems.join(', '));
  return 'ahead: ' + parts.join(', ');
}

export function launcherText(state, launcher) {
  const colour = state.launchers[launcher];
  if (colour === NoLauncher) return launcherName(launcher);
  if (colour & HiddenLauncher) return 'Hidden launcher, ' + launcherName(launcher).replace(' launcher', '').toLowerCase();
  return launcherName(launcher) + ', ' + gemName(colour) + '; ' + ahead(state, launcher, colour);
}

function cellText(colour) {
  return colour === EmptyCell ? 'empty' : gemName(colour);
}

// The cursor's target, read once each time it moves onto another; a game
// that began or resumed is said first, the cursor coming onto its board.
let cursorRead = null, announced = null;
export function cursorMoved(shown, target) {
  const state = shown ? game() : null;
  const key = state ? (state.title ? 'title ' : 'board ') + target : null;
  if (key === cursorRead) return;
  cursorRead = key;
  if (!state) return;
  const text = state.title ? TitleButtons[target] || '' : target >= 0 && target < Launchers ? launcherText(state, target) : '';
  if (!state.title && announced) tell(announced + '. ' + text);
  else tell(text);
  if (!state.title) announced = null;
}

function colourList(state) {
  const present = [...new Set(state.cells.filter((colour) => colour !== EmptyCell))].sort((a, b) => a - b);
  return present.map((colour) => ColourNames[colour]).join(', ');
}

export function stateText(state) {
  if (state.title) return 'The title: DEMO or PLAY';
  return 'Score ' + state.score + ', attempts ' + state.attemptsLeft + ' of ' + state.roundAttempts + ', ' +
         levelName(state.level) + ', ' + gameTypeName(state.gameType) + ', ' + state.coloursLeft +
         ' colours left: ' + colourList(state);
}

// Row by row, a run of empty cells counted.
export function boardText(state) {
  const rows = [];
  for (let row = 0; row < Side; row++) {
    const parts = [];
    let empty = 0;
    for (let column = 0; column <= Side; column++) {
      const colour = column < Side ? state.cells[row * Side + column] : null;
      if (colour === EmptyCell) { empty++; continue; }
      if (empty) parts.push(empty === Side ? 'empty' : empty + ' empty');
      empty = 0;
      if (colour !== null) parts.push(ColourNames[colour]);
    }
    rows.push('Row ' + (row + 1) + ': ' + parts.join(', '));
  }
  return rows.join('; ');
}

// ---- The board for browsing: 13 x 13 places, the cells inside, the
// launchers round them, the corners empty; one place takes the Tab. ----

const mirror = document.getElementById('mirror');
const places = [];
let focusedPlace = { row: 1, column: 1 };

// The launcher at a place of the 13 x 13, or -1.
function launcherAt(row, column) {
  const inside = (i) => i >= 1 && i <= Side;
  if (row === 0 && inside(column)) return column - 1;
  if (column === Side + 1 && inside(row)) return Side + row - 1;
  if (row === Side + 1 && inside(column)) return 2 * Side + Side - column;
  if (column === 0 && inside(row)) return 3 * Side + Side - row;
  return -1;
}

function buildMirror() {
  for (let row = 0; row < Side + 2; row++) {
    const line = document.createElement('div');
    line.setAttribute('role', 'row');
    const placesOfRow = [];
    for (let column = 0; column < Side + 2; column++) {
      const cell = document.createElement('div');
      cell.setAttribute('role', 'gridcell');
      const launcher = launcherAt(row, column);
      let focusable = cell;
      if (launcher >= 0) {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.launcher = launcher;
        button.addEventListener('click', () => tapLauncher(launcher));
        cell.append(button);
        focusable = button;
      } else if (row === 0 || column === 0 || row === Side + 1 || column === Side + 1) {
        focusable = null;  // a corner
      }
      if (focusable) {
        focusable.tabIndex = -1;
        focusable.addEventListener('focus', () => { focusedPlace = { row, column }; roveTo(row, column, false); });
      }
      line.append(cell);
      placesOfRow.push({ cell, focusable, launcher, text: null });
    }
    mirror.append(line);
    places.push(placesOfRow);
  }
  roveTo(1, 1, false);
}

function roveTo(row, column, focus) {
  for (const line of places) for (const place of line) if (place.focusable) place.focusable.tabIndex = -1;
  const place = places[row][column];
  place.focusable.tabIndex = 0;
  if (focus) place.focusable.focus();
}

// The arrows move to the next place that takes the focus, Home and End to
// the row's first and last.
function moveInMirror(key) {
  const steps = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  let { row, column } = focusedPlace;
  if (key === 'Home' || key === 'End') {
    const columns = places[row].map((place, i) => (place.focusable ? i : -1)).filter((i) => i >= 0);
    column = key === 'Home' ? columns[0] : columns[columns.length - 1];
  } else {
    const [dr, dc] = steps[key];
    do { row += dr; column += dc; } while (row >= 0 && row < Side + 2 && column >= 0 && column < Side + 2 &&
                                           !places[row][column].focusable);
    if (row < 0 || row >= Side + 2 || column < 0 || column >= Side + 2) return;
  }
  roveTo(row, column, true);
}

let shown = null;
const sameBytes = (a, b) => a.every((byte, i) => byte === b[i]);

// The board for browsing as the game is now, hidden on the title and while
// the demo plays; only the places that changed are written.
export function updateMirror() {
  const state = game();
  const playing = state && !state.title && !state.demo && state.launchers.some((colour) => colour !== NoLauncher);
  if (mirror.hidden === playing) mirror.hidden = !playing;
  if (!playing || (shown && sameBytes(shown.cells, state.cells) && sameBytes(shown.launchers, state.launchers))) return;
  shown = state;
  for (let row = 0; row < Side + 2; row++) {
    for (let column = 0; column < Side + 2; column++) {
      const place = places[row][column];
      if (!place.focusable) continue;
      const text = place.launcher >= 0 ? launcherText(state, place.launcher)
                                        : cellText(state.cells[(row - 1) * Side + column - 1]);
      if (text === place.text) continue;
      place.text = text;
      if (place.launcher < 0) {
        place.cell.textContent = text;
        continue;
      }
      place.focusable.textContent = text;
      place.focusable.setAttribute('aria-disabled', String((state.launchers[place.launcher] & HiddenLauncher) !== 0));
    }
  }
}

// The mirror follows the screen: once the page has yielded after a change.
let mirrorDue = false;
export function screenChanged() {
  if (mirrorDue) return;
  mirrorDue = true;
  setTimeout(() => { mirrorDue = false; updateMirror(); }, 0);
}

// A new game is said as it starts (`game seed N type T level L ...`), a
// resumed one as the status area reads it; the board for browsing follows
// every move.
export function traced(line) {
  const words = line.split(' ');
  const at = (name) => Number(words[words.indexOf(name) + 1]);
  if (words[0] === 'game') {
    announced = 'New game: ' + gameTypeName(at('type')) + ', ' + levelName(at('level'));
    tell(announced);
  } else if (words[0] === 'resume') {
    announced = document.getElementById('status').textContent;
  } else if (words[0] === 'move') {
    announced = null;
    updateMirror();
  }
}

// S and B are the reader's while the game or its board has the focus; the
// game never sees them, nor does the name dialog's edit lose a letter.
function readerKey(event) {
  const letter = event.code === 'KeyS' ? 'S' : event.code === 'KeyB' ? 'B' : null;
  const canvas = document.getElementById('screen');
  const inGame = document.activeElement === canvas || mirror.contains(document.activeElement);
  if (!letter || !inGame || event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return false;
  if (event.type === 'keydown') {
    const state = game();
    if (state) tell(letter === 'S' ? stateText(state) : state.title ? stateText(state) : boardText(state));
  }
  return true;
}

function keyCaught(event) {
  if (!readerKey(event)) return;
  event.preventDefault();
  event.stopImmediatePropagation();
}
window.addEventListener('keydown', keyCaught, true);
window.addEventListener('keyup', keyCaught, true);

// A launcher's button taps as a click, or as Enter or Space on it (the
// keydown's click suppressed, so that it taps once).
function tapLauncher(launcher) {
  queue([TargetTap, 0, 0, launcher, 0, 0, 0]);
}

mirror.addEventListener('keydown', (event) => {
  const launcher = event.target.dataset.launcher;
  if (['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(event.key)) {
    moveInMirror(event.key);
  } else if ((event.key === 'Enter' || event.key === ' ') && launcher !== undefined) {
    tapLauncher(Number(launcher));
  } else {
    return;
  }
  event.preventDefault();
});

buildMirror();
