// The "Statistics" panel beside the game: the numbers the running program
// counts, as a table, and a row's last scores as a line chart drawn here
// in SVG, whose data a screen reader reads as a table too.
import { fit } from './layout.js';
import { statsTable } from './loading.js';
import { page } from './state.js';

const panel = document.getElementById('stats-panel');
const toggle = document.getElementById('stats-toggle');
const note = document.getElementById('stats-note');
const table = document.getElementById('stats-table');
const chart = document.getElementById('stats-chart');
const chartOf = document.getElementById('stats-chart-of');
const svg = document.getElementById('stats-chart-picture');
const chartData = document.getElementById('stats-chart-data');
const SvgNs = 'http://www.w3.org/2000/svg';
// The chart's box, in its own units, and the room for the axis labels: at
// least AxisLeft beside the axis, more where its top score's label is wider.
const ChartWidth = 240, ChartHeight = 90, AxisLeft = 40, Margin = 6, AxisBottom = 14, LabelGap = 4;

let shown = null, refreshDue = false;

function element(name, text, attributes = {}) {
  const made = document.createElement(name);
  if (text !== undefined) made.textContent = text;
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  return made;
}

function svgElement(name, attributes, text) {
  const made = document.createElementNS(SvgNs, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text !== undefined) made.textContent = text;
  return made;
}

function dateText(date) {
  const digits = String(date).padStart(8, '0');
  return digits.slice(0, 4) + '-' + digits.slice(4, 6) + '-' + digits.slice(6);
}

// A row's game type and level, as the program names them.
function rowName(row) { return row.cells[0] + ', ' + row.cells[1]; }

function showTable(stats) {
  const head = element('tr');
  stats.headings.forEach((heading) => head.append(element('th', heading, { scope: 'col' })));
  table.tHead.replaceChildren(head);
  table.tBodies[0].replaceChildren(...stats.rows.map((row) => {
    const line = element('tr');
    row.cells.forEach((cell, column) => line.append(element(column < 2 ? 'th' : 'td', cell, column < 2 ? { scope: 'row' } : {})));
    return line;
  }));
  table.hidden = stats.rows.length === 0;
}

function drawChart(row) {
  const scores = row.scores.map((game) => game.score);
  const top = Math.max(1, ...scores);
  // The top score's label measured as drawn (the panel shows), its room made to fit.
  const topLabel = svgElement('text', { y: Margin + 4, 'text-anchor': 'end' }, String(top));
  svg.replaceChildren(topLabel);
  const axis = Math.max(AxisLeft, Math.ceil(topLabel.getComputedTextLength()) + LabelGap + 1);
  topLabel.setAttribute('x', axis - LabelGap);
  const plotWidth = ChartWidth - axis - Margin, plotHeight = ChartHeight - Margin - AxisBottom;
  const at = (i) => ({
    x: axis + (scores.length === 1 ? plotWidth / 2 : i * plotWidth / (scores.length - 1)),
    y: Margin + plotHeight * (1 - scores[i] / top),
  });
  const points = scores.map((_, i) => at(i));
  const bottom = Margin + plotHeight;
  svg.replaceChildren(
    svgElement('line', { x1: axis, y1: Margin, x2: axis, y2: bottom, class: 'axis' }),
    svgElement('line', { x1: axis, y1: bottom, x2: ChartWidth - Margin, y2: bottom, class: 'axis' }),
    topLabel,
    svgElement('text', { x: axis - LabelGap, y: bottom, 'text-anchor': 'end' }, '0'),
    svgElement('text', { x: axis, y: ChartHeight - 2 }, dateText(row.scores[0].date)),
    svgElement('text', { x: ChartWidth - Margin, y: ChartHeight - 2, 'text-anchor': 'end' }, dateText(row.scores.at(-1).date)),
    svgElement('polyline', { points: points.map((p) => p.x.toFixed(1) + ',' + p.y.toFixed(1)).join(' '), class: 'line' }),
    ...points.map((p, i) => svgElement('circle', { cx: p.x.toFixed(1), cy: p.y.toFixed(1), r: 2,
                                                   'data-score': scores[i], 'data-date': row.scores[i].date })),
  );
  chartData.caption.textContent = 'Last ' + scores.length + ' scores, ' + rowName(row) + ', oldest first';
  chartData.tBodies[0].replaceChildren(...row.scores.map((game, i) => {
    const line = element('tr');
    line.append(element('th', String(i + 1), { scope: 'row' }), element('td', String(game.score)),
                element('td', dateText(game.date)));
    return line;
  }));
}

// The chart shows the row chosen, at first the one last played (by date).
function showChart(stats) {
  const charted = stats.rows.filter((row) => row.scores.length > 0);
  chart.hidden = charted.length === 0;
  if (chart.hidden) return;
  const chosen = chartOf.value;
  const latest = charted.reduce((best, row) => (row.scores.at(-1).date > best.scores.at(-1).date ? row : best));
  chartOf.replaceChildren(...charted.map((row) => element('option', rowName(row), { value: rowName(row) })));
  chartOf.value = charted.some((row) => rowName(row) === chosen) ? chosen : rowName(latest);
  drawChart(charted.find((row) => rowName(row) === chartOf.value));
}

function refresh() {
  refreshDue = false;
  if (panel.hidden) return;
  if (!page.running) {
    note.textContent = shown ? 'Orbshift has ended: these are the numbers it last counted.'
                             : 'The statistics show once Orbshift runs.';
    return;
  }
  shown = statsTable();
  note.textContent = shown.rows.length ? '' : 'No games counted yet: the demo and replays never count.';
  showTable(shown);
  showChart(shown);
  fit();
}

// The program counts as its games start and end: the open panel follows.
export function statisticsMayChange() {
  if (panel.hidden || refreshDue) return;
  refreshDue = true;
  setTimeout(refresh, 0);
}

function setOpen(open) {
  panel.hidden = !open;
  toggle.setAttribute('aria-expanded', String(open));
  if (open) refresh();
  fit();
}

toggle.addEventListener('click', () => setOpen(panel.hidden));
document.getElementById('stats-close').addEventListener('click', () => {
  setOpen(false);
  toggle.focus();
});
// Keys in the panel are its own, never the game's; Escape closes it.
panel.addEventListener('keydown', (event) => {
  event.stopPropagation();
  if (event.key !== 'Escape') return;
  setOpen(false);
  toggle.focus();
});
panel.addEventListener('keyup', (event) => { event.stopPropagation(); });
chartOf.addEventListener('change', () => { if (shown) showChart(shown); });
