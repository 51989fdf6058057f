// The live window as a person uses it: load a .graph file through the
// file chooser, pick Graph > Critical, hover a node, enter modify mode,
// add two nodes and an arc with the mouse, drag a node, name it through
// the dialog, save, reload and compare the files, export, read the help
// and zoom on a dragged rectangle.  Each step leaves a screenshot; after
// the steps that change the picture the page's drawings are compared with
// the display list the host holds, and its canvas with those drawings
// painted afresh (the page paints only what changed).
//   node gui_live_test.mjs VEMBRA PLUGINS SOURCE_DIR OUTPUT_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { LiveSession } from './live_session.mjs';

const [vembra, plugins, sourceDir, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gui_live_'));
fs.copyFileSync(path.join(sourceDir, 'examples/railway_loop.graph'), path.join(work, 'loop.graph'));

const s = await LiveSession.start({ vembra, plugins, cwd: work, code: 'vemgraph();' });
const page = s.page;
let step = 0;
async function shot(name) {
  await s.settle();
  await page.screenshot({ path: path.join(outDir, `${String(++step).padStart(2, '0')}-${name}.png`) });
}
async function sameAsHost() {
  await s.settle();
  const [host, mine] = [await s.hostList(0), await s.pageList(0)];
  assert.deepEqual(mine, host, 'the page shows what the host holds');
  // and what it painted bit by bit is its list painted afresh
  assert.equal(await page.evaluate(() => window.__live.stale(0)), 0, 'the canvas shows the page\'s list');
  return host.length;
}
async function menu(label, item) {
  await page.click(`section[data-window="0"] .menubar > button[data-label="${label}"]`);
  if (item) await page.click(`section[data-window="0"] .dropdown button[data-item="${item}"]`);
}
async function dialog(kind) {
  await s.waitFor(k => !document.getElementById('overlay').hidden && window.__live && document.querySelector('#panel h2'), kind);
}
async function info() { return page.textContent('section[data-window="0"] .info'); }
const canvas = () => page.locator('section[data-window="0"] canvas');
async function at(px, py) { const b = await canvas().boundingBox(); return [b.x + px, b.y + py]; }
// Node circles of the page: centre and diameter in pixels, with the name drawn inside.
async function nodes() {
  return page.evaluate(() => {
    const ds = window.__live.drawings(0);
    // Rings in drawing order: a ring in clear mode (or white) erases the
    // rings before it about the same centre.
    let circles = [];
    for (const d of ds) {
      if (!((d.s === 'arc' || d.s === 'farc') && Math.abs(d.w - d.h) < 0.5 && d.a2 === 23040 && d.w > 10)) continue;
      const c = { x: d.x[0] + d.w / 2, y: d.y[0] + d.h / 2, r: d.w / 2, name: '' };
      const erases = d.op === 'clear' || d.c === '#ffffff';
      if (erases && d.s === 'farc') continue; // the white inside of a node
      circles = circles.filter(o => Math.hypot(o.x - c.x, o.y - c.y) >= 3);
      if (!erases) circles.push(c);
    }
    for (const t of ds.filter(d => d.s === 'text'))
      for (const c of circles) if (Math.hypot(t.x[0] - c.x, t.y[0] - c.y) < c.r * 1.5 && !c.name) c.name = t.txt;
    return circles;
  });
}
async function click(px, py, button = 'left') {
  const [x, y] = await at(px, py);
  await page.mouse.move(x, y);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
  await s.settle();
}
function freeSpot(circles, from) {
  for (const [x, y] of from) if (circles.every(c => Math.hypot(c.x - x, c.y - y) > c.r * 3)) return [x, y];
  throw new Error('no free spot');
}

try {
  await shot('begin');

  // Files > Load through the file chooser.
  await menu('Files', 2);
  await dialog('file');
  await page.click('#panel .list div[data-name="loop.graph"]');
  await page.click('#panel button.ok');
  await s.waitFor(() => (window.__live.meta(0) || {}).name === 'loop (VemGraph 1.0)');
  await shot('loaded');
  await sameAsHost();
  // Graph > Display node names: a chooser of what a node shows.
  await menu('Graph', 8);
  await dialog('choose');
  await page.click('#panel .list div[data-item="1"]');
  await page.click('#panel button.ok');
  await s.waitFor(() => window.__live.drawings(0).some(d => d.s === 'text' && d.txt === 'Harbour'));
  await sameAsHost();
  // Redraw repeats the picture: the page keeps the one it painted.
  await menu('Redraw');
  await sameAsHost();
  const start = await nodes();
  assert.equal(start.length, 4, 'four nodes drawn');

  // Graph > Critical: the circuit Harbour -> Airport -> Harbour (times 18
  // and 17, mean 17.5) is the slowest; its two arcs are drawn thick.
  await menu('Graph', 9);
  await s.waitFor(() => /Critical: lambda = 17\.5, 1 critical component, 2 arcs/.test(window.__live.meta(0).info));
  assert.match(await info(), /lambda = 17\.5/);
  await sameAsHost();
  const thick = await page.evaluate(() => window.__live.drawings(0).filter(d => d.s === 'lines' && d.t === 3).length);
  assert.ok(thick >= 2, 'the critical arcs are drawn thick');
  await shot('critical');

  // Hovering a node describes it on the information line.
  const harbour = start.find(n => n.name === 'Harbour');
  assert.ok(harbour, 'the node Harbour is drawn with its name');
  const [hx, hy] = await at(harbour.x, harbour.y);
  await page.mouse.move(hx, hy);
  await s.waitFor(() => /Harbour/.test(document.querySelector('section[data-window="0"] .info').textContent));
  await shot('hover');

  await menu('Graph', 4);
  await s.waitFor(() => /modify/i.test(window.__live.meta(0).info));
  const hostBefore = await sameAsHost();
  await shot('modify');

  // Two new nodes: the right button pressed and released on empty space.
  const spots = [[80, 60], [520, 60], [80, 360], [520, 360], [300, 40], [40, 200]];
  const p1 = freeSpot(start, spots);
  await click(...p1, 'right');
  const p2 = freeSpot(await nodes(), spots);
  await click(...p2, 'right');
  let now = await nodes();
  assert.equal(now.length, 6, 'two nodes added');
  await shot('two-nodes');

  // An arc: the first selected with the left button, the second pressed with the right.
  const near = (list, p) => list.reduce((a, b) => Math.hypot(a.x - p[0], a.y - p[1]) < Math.hypot(b.x - p[0], b.y - p[1]) ? a : b);
  const n1 = near(now, p1), n2 = near(now, p2);
  await click(n1.x, n1.y, 'left');
  await click(n2.x, n2.y, 'right');
  const hostArc = await sameAsHost();
  assert.ok(hostArc > hostBefore, 'the arc and the nodes were drawn');
  await shot('arc');

  // Drag the second new node with the right button.
  const target = freeSpot(now, [[300, 200], [250, 300], [350, 250], [200, 150]]);
  {
    const [x0, y0] = await at(n2.x, n2.y);
    const [x1, y1] = await at(...target);
    await page.mouse.move(x0, y0);
    await page.mouse.down({ button: 'right' });
    await page.mouse.move(x1, y1, { steps: 20 });
    await page.mouse.up({ button: 'right' });
  }
  await s.settle();
  now = await nodes();
  const moved = near(now, target);
  assert.ok(Math.hypot(moved.x - target[0], moved.y - target[1]) < moved.r, 'the node followed the drag');
  assert.equal(now.length, 6);
  await sameAsHost();
  await shot('dragged');

  // Name both new nodes: select one, Modify > Name, answer the dialog
  // (a graph with a nameless node is not saved).
  async function name(node, text, screenshot, shown = true) {
    await click(node.x, node.y, 'left');
    await menu('Modify', 3);
    await dialog('text');
    if (screenshot) await shot('name-dialog');
    await page.fill('#panel input[type=text]', text);
    await page.click('#panel .buttons button >> nth=0');
    if (shown) await s.waitFor(t => window.__live.drawings(0).some(d => d.s === 'text' && d.txt === t), text);
    else await s.settle();
  }
  await name(moved, 'Depot', true);
  const yard = near(now, p1);
  await name(yard, 'Yard', false);
  await name({ x: (yard.x + moved.x) / 2, y: (yard.y + moved.y) / 2 }, 'spur', false, false); // the arc, at its arrow (arc names are not shown)
  await sameAsHost();
  await shot('named');

  // Save As, then load the saved file and save it again: the two agree.
  async function saveAs(name) {
    await menu('Files', 4);
    await dialog('file');
    await page.fill('#panel input[placeholder="file name"]', name);
    await page.click('#panel button.ok');
    const file = path.join(work, name);
    for (let k = 0; k < 200 && !fs.existsSync(file); k++) await new Promise(r => setTimeout(r, 25));
    await s.settle();
    return fs.readFileSync(file, 'utf8');
  }
  const saved = await saveAs('saved.graph');
  await shot('saved');
  assert.match(saved, /NUMBER OF NODES:\n6\n/);
  assert.match(saved, /NUMBER OF ARCS:\n10\n/);
  assert.match(saved, /^Depot$/m);
  assert.match(saved, /^Yard$/m);
  assert.match(saved, /^spur Yard Depot /m);

  await menu('Modify', 11); // Quit Modify Mode: loading is a study-mode command
  await s.waitFor(() => /study/i.test(window.__live.meta(0).info));
  await menu('Files', 2);
  await dialog('file');
  await page.click('#panel .list div[data-name="saved.graph"]');
  await page.click('#panel button.ok');
  await s.waitFor(() => (window.__live.meta(0) || {}).name === 'saved (VemGraph 1.0)');
  await sameAsHost();
  await shot('reloaded');
  assert.equal(await saveAs('again.graph'), saved, 'the reloaded graph saves as it was saved');

  // Export: a download of the window's SVG.
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.click('section[data-window="0"] .title a[download="window-0.svg"]')]);
  const svg = fs.readFileSync(await download.path(), 'utf8');
  assert.match(svg, /<svg/);

  // Help: the text comes as a panel to read and close.
  await menu('Help');
  await s.waitFor(() => !document.getElementById('overlay').hidden && /help/i.test(document.querySelector('#panel h2').textContent));
  assert.ok((await page.textContent('#panel pre')).length > 100, 'the help text is shown');
  await shot('help');
  await page.click('#panel .buttons button');
  assert.equal(await page.isHidden('#overlay'), true);

  // Gzoom: a rectangle dragged on the canvas becomes the new frame.
  const scaleBefore = (await page.evaluate(() => window.__live.meta(0).scale)).join();
  await menu('Gzoom');
  await s.waitFor(() => document.getElementById('overlay').classList.contains('zoom') && !document.getElementById('overlay').hidden);
  {
    const [x0, y0] = await at(60, 60), [x1, y1] = await at(420, 360);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 5 });
    await page.mouse.up();
  }
  await s.waitFor(() => document.getElementById('overlay').hidden);
  await s.settle();
  assert.notEqual((await page.evaluate(() => window.__live.meta(0).scale)).join(), scaleBefore, 'the frame changed');
  await sameAsHost();
  await shot('zoomed');

  assert.deepEqual(s.pageErrors, [], 'no script error on the page');
  console.log(`gui_live: ${step} steps passed; screenshots in ${outDir}`);
} catch (e) {
  await page.screenshot({ path: path.join(outDir, 'failure.png') }).catch(() => {});
  throw e;
} finally {
  const status = await s.stop();
  fs.rmSync(work, { recursive: true, force: true });
  // vembra ends cleanly once its input ends (under the sanitizers: no leak)
  if (status !== 0) { console.error(`vembra ended with ${status}`); process.exitCode = 1; }
}
