// Speed of the live window, measured in the browser (not a test: it
// prints numbers).  A grid graph of N nodes (arcs to the right and lower
// neighbours) is loaded; in modify mode one node is dragged across the
// window by a mouse moving every 8 ms (a step the graph takes: it
// ignores moves under 1 % of its width), and the pictures the page paints
// during the drag give the frame rate; then Redraw is pressed and the
// time until the page has painted the whole new picture is taken.
//   node gui_live_bench.mjs VEMBRA PLUGINS NODES [REPEATS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { LiveSession } from './live_session.mjs';

const [vembra, plugins, nodesArg, repeatsArg] = process.argv.slice(2);
const n = Number(nodesArg || 1000), repeats = Number(repeatsArg || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gui_live_bench_'));

function gridGraph(n) {
  const side = Math.ceil(Math.sqrt(n)), arcs = [], nodes = [];
  for (let k = 0; k < n; k++) nodes.push(`n${k}\n${(k % side) * 100} ${Math.floor(k / side) * 100} 1 0 0 0 \n0.000000e+00\n`);
  const zero = '0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00\n';
  for (let k = 0; k < n; k++) {
    if ((k + 1) % side && k + 1 < n) arcs.push(`a${arcs.length} n${k} n${k + 1} 2 0 0 0\n${zero}`);
    if (k + side < n) arcs.push(`a${arcs.length} n${k} n${k + side} 5 0 0 0\n${zero}`);
  }
  return 'GRAPH TYPE (0 = UNDIRECTED, 1 = DIRECTED), DEFAULTS (NODE DIAMETER, NODE BORDER, ARC WIDTH, HILITED ARC WIDTH, FONTSIZE):\n' +
    `1 40 2 1 3 12\nNUMBER OF ARCS:\n${arcs.length}\nNUMBER OF NODES:\n${n}\n` + '*'.repeat(40) + '\n' +
    'DESCRIPTION OF ARCS:\nARC NAME, TAIL NODE NAME, HEAD NODE NAME, COLOR, WIDTH, HIWIDTH, FONTSIZE\n' +
    'COST, MIN CAP, MAX CAP, LENGTH, Q WEIGHT, Q ORIGIN, WEIGHT\n\n' + arcs.join('') + '*'.repeat(40) + '\n' +
    'DESCRIPTION OF NODES:\nNODE NAME, POSSIBLE TYPE (1 = SINK, 2 = SOURCE)\nX, Y, COLOR, DIAMETER, BORDER, FONTSIZE\nDEMAND\n\n' + nodes.join('');
}
fs.writeFileSync(path.join(work, 'grid.graph'), gridGraph(n));

const s = await LiveSession.start({ vembra, plugins, cwd: work, code: 'vemgraph(graph="grid.graph");' });
const page = s.page;
const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
try {
  await s.settle();
  const drawings = (await s.pageList(0)).length;
  const canvas = await page.locator('section[data-window="0"] canvas').boundingBox();

  // Redraw: from the press of the button to the painted picture.
  const redraws = [];
  for (let r = 0; r < repeats; r++) {
    const t0 = await page.evaluate(() => { const t = performance.now(); document.querySelector('section[data-window="0"] .menubar > button[data-label="Redraw"]').click(); return t; });
    await s.settle();
    const target = (await (await fetch(s.url.replace('/?', '/api/state?'))).json()).seq;
    const done = await page.evaluate(([t0, target]) => window.__live.paints.find(([t, seq]) => t >= t0 && seq >= target)[0], [t0, target]);
    redraws.push(done - t0);
  }

  // Drag in modify mode: the first node round an ellipse, 120 moves 8 ms apart.
  await page.click('section[data-window="0"] .menubar > button[data-label="Graph"]');
  await page.click('section[data-window="0"] .dropdown button[data-item="4"]');
  await s.settle();
  const first = await page.evaluate(() => {
    const d = window.__live.drawings(0).find(d => d.s === 'arc' && d.a2 === 23040 && d.c !== '#ffffff');
    return [d.x[0] + d.w / 2, d.y[0] + d.h / 2];
  });
  const rates = [], moveRates = [];
  let [x, y] = [canvas.x + first[0], canvas.y + first[1]];
  for (let r = 0; r < repeats; r++) {
    await page.mouse.move(x, y);
    await page.mouse.down({ button: 'right' });
    const before = await page.evaluate(() => [performance.now(), window.__live.paints.length]);
    const moves = 120; // about 15 pixels a move: past the graph's 1 % step
    for (let k = 1; k <= moves; k++) {
      const a = 2 * Math.PI * k / moves;
      await page.mouse.move(x + 300 * Math.sin(a), y + 250 * (1 - Math.cos(a)));
      await new Promise(res => setTimeout(res, 8));
    }
    const after = await page.evaluate(() => [performance.now(), window.__live.paints.length]);
    await page.mouse.up({ button: 'right' });
    await s.settle();
    rates.push((after[1] - before[1]) / ((after[0] - before[0]) / 1000));
    moveRates.push(moves / ((after[0] - before[0]) / 1000));
  }
  console.log(JSON.stringify({ nodes: n, drawings, redraw_ms: redraws.map(v => +v.toFixed(1)), redraw_median_ms: +median(redraws).toFixed(1),
    drag_fps: rates.map(v => +v.toFixed(1)), drag_median_fps: +median(rates).toFixed(1), mouse_moves_per_s: +median(moveRates).toFixed(1) }));
} finally {
  await s.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
