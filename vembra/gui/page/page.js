// The live window's page: draws each host window from its display list,
// follows the server's change stream, and sends mouse, menu and dialog
// answers back.  Everything goes to this page's own origin.
'use strict';

const token = new URLSearchParams(location.search).get('token') || '';
// number -> {meta, drawings: Map id -> drawing (in drawing order), xor: the
// exclusive-or ones, base: a canvas of the others, pending: those not on it
// yet, rebuild: base must be painted again, dirty: the canvas must be,
// old: the drawings the last clear removed (kept ones come back from it),
// prefix: since that clear only old[0 .. same) came back, in order, so
// base still holds the picture being drawn again}
const windows = new Map();
let currentDialog = null;
let zoomDrag = null;
// What tests and measurements read: frames drawn and the page's own list.
const live = window.__live = { frames: 0, paints: [], applied: 0, lastApplied: 0, dialogs: 0, seq: 0,
  idle: () => !outbox.length && !sending, asking: () => currentDialog !== null,
  drawings: w => windows.has(w) ? [...windows.get(w).drawings.values()] : null,
  meta: w => windows.has(w) ? windows.get(w).meta : null, connected: false,
  // pixels of the canvas that differ from its list painted afresh
  stale: n => { const w = windows.get(n); return w ? differingPixels(w) : -1; } };

function api(path, params) {
  const q = new URLSearchParams(params || {});
  q.set('token', token);
  return path + '?' + q.toString();
}
function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (k === 'class') e.className = v; else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (v !== false && v !== undefined) e.setAttribute(k, v === true ? '' : v);
  }
  for (const c of children) if (c !== null && c !== undefined) e.append(c);
  return e;
}
function status(text) { document.getElementById('status').textContent = text; }

// ---- events back to the host, in order; moves coalesce ----
const outbox = [];
let sending = false;
function send(event) {
  const last = outbox[outbox.length - 1];
  if (event.type === 'mouse' && event.code === -1 && last && last.type === 'mouse' && last.code === -1 && last.w === event.w)
    outbox[outbox.length - 1] = event;
  else outbox.push(event);
  pump();
}
async function pump() {
  if (sending) return;
  sending = true;
  while (outbox.length) {
    const e = outbox.shift();
    try {
      const r = await fetch(api('/api/event'), { method: 'POST', body: JSON.stringify(e), headers: { 'Content-Type': 'application/json' } });
      if (!r.ok) status('event refused: ' + (await r.text()));
    } catch (err) { status('the host does not answer'); }
  }
  sending = false;
}

// ---- windows ----
function windowOf(n) {
  let w = windows.get(n);
  if (w) return w;
  const canvas = el('canvas', { width: 600, height: 400 });
  // Under the menu bar, so that what a command reports stays in view above
  // a drawing taller than the page.
  const info = el('div', { class: 'info' });
  const name = el('span', { class: 'name' });
  const exports = ['svg', 'png', 'pdf'].map(f => el('a', { href: api('/api/export', { w: n, fmt: f }), download: `window-${n}.${f}` }, f.toUpperCase()));
  const print = el('a', { href: api('/api/export', { w: n, fmt: 'pdf' }), download: `print-${n}.pdf`, title: 'a PDF to print' }, 'Print');
  const close = el('button', { title: 'close the window', onclick: () => send({ type: 'close', w: n }) }, '×');
  const menubar = el('div', { class: 'menubar' });
  const box = el('section', { class: 'window', 'data-window': n }, el('div', { class: 'title' }, name, ...exports, print, close), menubar, info, canvas);
  document.getElementById('none').hidden = true;
  const main = document.getElementById('windows');
  const after = [...windows.keys()].filter(k => k > n).sort((a, b) => a - b)[0];
  main.insertBefore(box, after === undefined ? null : windows.get(after).el);
  const base = document.createElement('canvas');
  w = { n, meta: null, drawings: new Map(), xor: new Map(), base, baseCtx: base.getContext('2d'), pending: [], rebuild: true,
    old: [], prefix: false, same: 0, redoAt: 0, el: box, canvas, ctx: canvas.getContext('2d'), info, name, menubar, dirty: true };
  windows.set(n, w);
  attachMouse(w);
  return w;
}

function setMeta(meta) {
  const w = windowOf(meta.w);
  w.meta = meta;
  w.name.textContent = (meta.name || 'window') + ' [' + meta.w + ']';
  w.info.textContent = meta.info;
  if (w.canvas.width !== meta.wdim[0] || w.canvas.height !== meta.wdim[1]) {
    w.canvas.width = meta.wdim[0]; w.canvas.height = meta.wdim[1]; w.dirty = w.rebuild = true;
  }
  buildMenus(w);
  schedule();
}

function closeDropdowns() { document.querySelectorAll('.dropdown').forEach(d => d.remove()); document.querySelectorAll('.menubar > button.open').forEach(b => b.classList.remove('open')); }
document.addEventListener('click', e => { if (!e.target.closest('.menubar')) closeDropdowns(); });

function buildMenus(w) {
  w.menubar.replaceChildren();
  for (const m of w.meta.menus) {
    const b = el('button', { disabled: !m.enabled, 'data-label': m.label }, m.label.replace('&', ''));
    b.addEventListener('click', () => {
      const wasOpen = b.classList.contains('open');
      closeDropdowns();
      if (!m.items.length) { send({ type: 'menu', w: w.n, label: m.label, item: 0 }); return; }
      if (wasOpen) return;
      b.classList.add('open');
      const list = el('div', { class: 'dropdown' });
      m.items.forEach((text, k) => list.append(el('button', { disabled: !m.on[k], 'data-item': k + 1,
        onclick: () => { closeDropdowns(); send({ type: 'menu', w: w.n, label: m.label, item: k + 1 }); } }, text)));
      list.style.left = b.offsetLeft + 'px';
      list.style.top = (b.offsetTop + b.offsetHeight) + 'px';
      w.menubar.append(list);
    });
    w.menubar.append(b);
  }
}

function attachMouse(w) {
  const c = w.canvas;
  const at = e => {
    const r = c.getBoundingClientRect();
    return [Math.round((e.clientX - r.left) * c.width / r.width), Math.round((e.clientY - r.top) * c.height / r.height)];
  };
  c.addEventListener('contextmenu', e => e.preventDefault());
  c.addEventListener('mousedown', e => {
    const [x, y] = at(e);
    if (currentDialog && currentDialog.kind === 'zoom' && currentDialog.w === w.n) { zoomDrag = { w, x0: x, y0: y, x1: x, y1: y }; return; }
    send({ type: 'mouse', w: w.n, x, y, code: Math.min(e.button, 2) });
  });
  c.addEventListener('mouseup', e => {
    const [x, y] = at(e);
    if (zoomDrag) { zoomDrag.x1 = x; zoomDrag.y1 = y; finishZoomDrag(); return; }
    send({ type: 'mouse', w: w.n, x, y, code: Math.min(e.button, 2) - 5 });
  });
  c.addEventListener('mousemove', e => {
    const [x, y] = at(e);
    if (zoomDrag) { zoomDrag.x1 = x; zoomDrag.y1 = y; w.dirty = true; schedule(); return; }
    send({ type: 'mouse', w: w.n, x, y, code: -1 });
  });
}

// ---- drawing ----
let scheduled = false;
function schedule() { if (!scheduled) { scheduled = true; requestAnimationFrame(paintAll); } }
function paintAll() {
  scheduled = false;
  let any = false;
  for (const w of windows.values()) if (w.dirty) { paint(w); w.dirty = false; any = true; }
  if (any) {
    live.frames++;
    live.paints.push([performance.now(), live.seq]); // when each picture was done, and what it held
    if (live.paints.length > 5000) live.paints.shift();
  }
}
// What the host keeps in copy and clear mode only grows between clears, so
// it is painted once onto the base canvas and each frame copies that and
// draws the exclusive-or drawings (a drag's moving images) over it.
// A redraw that so far repeats the old picture keeps showing it (on base)
// until it is complete, or for at most this long: then its part is shown.
const redoPatience = 250;
function paint(w) {
  if (w.prefix) {
    const left = w.redoAt + redoPatience - performance.now();
    if (left > 0) setTimeout(() => { w.dirty = true; schedule(); }, left);
    else diverge(w);
  }
  if (w.rebuild) {
    w.prefix = false; // base holds the list as it is: later drawings go on it
    w.base.width = w.canvas.width; w.base.height = w.canvas.height;
    const b = w.baseCtx;
    b.fillStyle = '#ffffff';
    b.fillRect(0, 0, w.base.width, w.base.height);
    w.pending = [];
    drawAll(b, [...w.drawings.values()].filter(d => d.op !== 'xor'));
    w.rebuild = false;
  } else {
    drawAll(w.baseCtx, w.pending);
    w.pending = [];
  }
  const g = w.ctx;
  g.drawImage(w.base, 0, 0);
  drawAll(g, w.xor.values());
  if (zoomDrag && zoomDrag.w === w) {
    g.strokeStyle = '#0060c0'; g.lineWidth = 1; g.setLineDash([4, 3]);
    g.strokeRect(Math.min(zoomDrag.x0, zoomDrag.x1), Math.min(zoomDrag.y0, zoomDrag.y1), Math.abs(zoomDrag.x1 - zoomDrag.x0), Math.abs(zoomDrag.y1 - zoomDrag.y0));
    g.setLineDash([]);
  }
}
function differingPixels(w) {
  const fresh = document.createElement('canvas');
  fresh.width = w.canvas.width; fresh.height = w.canvas.height;
  const f = fresh.getContext('2d');
  f.fillStyle = '#ffffff';
  f.fillRect(0, 0, fresh.width, fresh.height);
  drawAll(f, [...w.drawings.values()].filter(d => d.op !== 'xor'));
  drawAll(f, w.xor.values());
  const a = f.getImageData(0, 0, fresh.width, fresh.height).data;
  const b = w.ctx.getImageData(0, 0, fresh.width, fresh.height).data;
  let n = 0;
  for (let k = 0; k < a.length; k += 4) if (a[k] !== b[k] || a[k + 1] !== b[k + 1] || a[k + 2] !== b[k + 2]) n++;
  return n;
}
// Runs of drawings in the same pen (lines and outlines, or fills, of one
// colour and width) go into one path: a large graph is tens of thousands
// of lines in a few colours, and one stroke each would be most of the time.
function penOf(d) {
  if (d.clip) return null;
  if (d.s === 'lines' || d.s === 'arc') return 's' + d.c + (d.op === 'clear' ? d.t + 2 : d.t);
  if (d.s === 'area' || d.s === 'farc') return 'f' + d.c;
  return null;
}
function drawAll(g, list) {
  let pen = null;
  const finish = () => { if (pen) { if (pen[0] === 's') g.stroke(); else g.fill(); } pen = null; };
  g.lineJoin = 'round'; g.lineCap = 'round';
  for (const d of list) {
    const p = penOf(d);
    if (p !== pen) {
      finish();
      if (p) {
        pen = p;
        g.beginPath();
        g.strokeStyle = g.fillStyle = d.c;
        g.lineWidth = d.op === 'clear' ? d.t + 2 : d.t;
      }
    }
    if (p) addPath(g, d); else draw(g, d);
  }
  finish();
}
function addPath(g, d) {
  if (d.s === 'lines' || d.s === 'area') {
    if (!d.x.length) return;
    g.moveTo(d.x[0], d.y[0]);
    for (let k = 1; k < d.x.length; k++) g.lineTo(d.x[k], d.y[k]);
    if (d.x.length === 1) g.lineTo(d.x[0] + 0.01, d.y[0]);
    if (d.cl || d.s === 'area') g.closePath();
    return;
  }
  if (d.w < 1e-3 || d.h < 1e-3) return;
  const start = -d.a1 / 64 * Math.PI / 180, extent = -d.a2 / 64 * Math.PI / 180;
  const cx = d.x[0] + d.w / 2, cy = d.y[0] + d.h / 2, rx = d.w / 2, ry = d.h / 2;
  const pie = d.s === 'farc' && Math.abs(extent) < 2 * Math.PI;
  if (pie) g.moveTo(cx, cy); else g.moveTo(cx + rx * Math.cos(start), cy + ry * Math.sin(start));
  g.ellipse(cx, cy, rx, ry, 0, start, start + extent, extent < 0);
  if (d.s === 'farc') g.closePath();
}
function draw(g, d) {
  g.lineJoin = 'round'; g.lineCap = 'round';
  if (d.clip) { g.save(); g.beginPath(); g.rect(d.clip[0], d.clip[1], d.clip[2], d.clip[3]); g.clip(); }
  shape(g, d);
  if (d.clip) g.restore();
}
function shape(g, d) {
  g.strokeStyle = g.fillStyle = d.c;
  // Erasing strokes cover the smoothed fringe of what they erase.
  g.lineWidth = d.op === 'clear' ? d.t + 2 : d.t;
  switch (d.s) {
    case 'lines': case 'area': {
      if (!d.x.length) return;
      g.beginPath(); g.moveTo(d.x[0], d.y[0]);
      for (let k = 1; k < d.x.length; k++) g.lineTo(d.x[k], d.y[k]);
      if (d.s === 'area') { g.closePath(); g.fill(); return; }
      if (d.x.length === 1) g.lineTo(d.x[0] + 0.01, d.y[0]);
      if (d.cl) g.closePath();
      g.stroke(); return;
    }
    case 'arc': case 'farc': {
      if (d.w < 1e-3 || d.h < 1e-3) return;
      const start = -d.a1 / 64 * Math.PI / 180, extent = -d.a2 / 64 * Math.PI / 180;
      const cx = d.x[0] + d.w / 2, cy = d.y[0] + d.h / 2;
      g.beginPath();
      if (d.s === 'farc' && Math.abs(extent) < 2 * Math.PI) g.moveTo(cx, cy);
      g.ellipse(cx, cy, d.w / 2, d.h / 2, 0, start, start + extent, extent < 0);
      if (d.s === 'farc') { g.closePath(); g.fill(); } else g.stroke();
      return;
    }
    case 'frect': if (d.w > 0 && d.h > 0) g.fillRect(d.x[0], d.y[0], d.w, d.h); return;
    case 'text':
      if (!d.x.length) return;
      g.font = d.f + 'px "DejaVu Sans", sans-serif';
      g.textBaseline = 'alphabetic';
      g.fillText(d.txt, d.x[0], d.y[0] - Math.round(d.f * 0.236));
  }
}

// ---- the change stream ----
function diverge(w) { if (w.prefix) { w.prefix = false; w.rebuild = true; } }
function addDrawing(w, d) {
  w.drawings.set(d.id, d);
  if (d.op === 'xor') w.xor.set(d.id, d); else if (!w.rebuild) w.pending.push(d);
}
function apply(m) {
  switch (m.k) {
    case 'win': setMeta(m.meta); break;
    case 'add': {
      const w = windowOf(m.w);
      diverge(w);
      addDrawing(w, m.d);
      w.dirty = true;
      break;
    }
    // A clear: what it removed becomes old, and the drawings after it
    // come as new ones or as runs of old ones kept under new ids.
    case 'redo': {
      const w = windowOf(m.w);
      const baseHolds = !w.rebuild && !w.prefix; // the whole list, painted or pending
      w.old = [...w.drawings.values()];
      w.drawings = new Map(); w.xor.clear();
      w.same = 0; w.redoAt = performance.now();
      w.prefix = baseHolds && w.old.length > 0;
      if (!w.prefix) { w.rebuild = true; w.pending = []; }
      w.dirty = true;
      break;
    }
    case 'keep': {
      const w = windows.get(m.w);
      if (!w) break;
      if (m.from + m.n > w.old.length) { start(); break; } // not the list the host means: start again
      if (w.prefix && m.from === w.same) {
        for (let k = 0; k < m.n; k++) { const d = w.old[m.from + k]; d.id = m.id + k; w.drawings.set(d.id, d); if (d.op === 'xor') w.xor.set(d.id, d); }
        w.same += m.n;
        if (w.same === w.old.length) w.prefix = false; // the old picture again: base holds it
      } else {
        diverge(w);
        for (let k = 0; k < m.n; k++) { const d = w.old[m.from + k]; d.id = m.id + k; addDrawing(w, d); }
      }
      w.dirty = true;
      break;
    }
    case 'del': {
      const w = windows.get(m.w);
      if (!w) break;
      const d = w.drawings.get(m.id);
      w.drawings.delete(m.id);
      if (d && d.op === 'xor') w.xor.delete(m.id); else { w.prefix = false; w.rebuild = true; }
      w.dirty = true;
      break;
    }
    case 'close': { const w = windows.get(m.w); if (w) { w.el.remove(); windows.delete(m.w); } if (!windows.size) document.getElementById('none').hidden = false; break; }
    case 'note': status(m.text); break;
    case 'text': showText(m.title, m.text); break;
    case 'dialog': openDialog(m.dialog); break;
    case 'dialog_done': if (currentDialog && currentDialog.id === m.id) closePanel(); break;
  }
}
function applyAll(list) {
  for (const m of list) apply(m);
  live.applied += list.length;
  live.lastApplied = performance.now();
  schedule();
}

let source = null;
async function start() {
  if (source) { source.close(); source = null; }
  let snap;
  try {
    const r = await fetch(api('/api/state'));
    if (!r.ok) { status('refused: ' + r.status); return; }
    snap = await r.json();
  } catch (err) { status('the host does not answer; retrying'); setTimeout(start, 1000); return; }
  for (const w of windows.values()) w.el.remove();
  windows.clear();
  for (const w of snap.windows) {
    setMeta(w.meta);
    const mine = windows.get(w.meta.w);
    for (const d of w.drawings) { mine.drawings.set(d.id, d); if (d.op === 'xor') mine.xor.set(d.id, d); }
    mine.old = w.old;
  }
  document.getElementById('none').hidden = windows.size > 0;
  if (snap.dialog) openDialog(snap.dialog); else if (currentDialog) closePanel();
  schedule();
  source = new EventSource(api('/api/events', { since: snap.seq }));
  source.onopen = () => { live.connected = true; status('connected'); };
  live.seq = snap.seq;
  source.onmessage = e => { applyAll(JSON.parse(e.data)); live.seq = Number(e.lastEventId); };
  source.addEventListener('reset', () => start());
  source.onerror = () => { live.connected = false; status('connection lost; reconnecting'); source.close(); source = null; setTimeout(start, 1000); };
}

// ---- panels: dialogs, texts, the file chooser ----
const overlay = document.getElementById('overlay');
const panel = document.getElementById('panel');
function openPanel(children, zoom) {
  panel.replaceChildren(...children);
  overlay.classList.toggle('zoom', !!zoom);
  overlay.hidden = false;
  const first = panel.querySelector('input, select, button');
  if (first) first.focus();
}
function closePanel() { overlay.hidden = true; panel.replaceChildren(); currentDialog = null; zoomDrag = null; }
function showText(title, text) {
  if (currentDialog) return status(title);
  openPanel([el('h2', {}, title), el('pre', {}, text), el('div', { class: 'buttons' }, el('button', { onclick: closePanel }, 'Close'))]);
}
async function answer(a) {
  if (!currentDialog) return;
  a.id = currentDialog.id;
  const r = await fetch(api('/api/answer'), { method: 'POST', body: JSON.stringify(a), headers: { 'Content-Type': 'application/json' } });
  if (r.ok) closePanel(); else status('answer refused: ' + (await r.text()));
}
const cancel = () => answer({ kind: 'cancel' });
overlay.addEventListener('keydown', e => { if (e.key === 'Escape' && currentDialog) cancel(); });
function buttonRow(buttons) { return el('div', { class: 'buttons' }, ...buttons); }
function okCancel(ok) { return buttonRow([el('button', { onclick: ok, class: 'ok' }, 'OK'), el('button', { onclick: cancel }, 'Cancel')]); }
function enterSubmits(input, fn) { input.addEventListener('keydown', e => { if (e.key === 'Enter') { e.preventDefault(); fn(); } }); }

function openDialog(d) {
  currentDialog = d;
  live.dialogs++;
  const title = el('h2', {}, d.title);
  switch (d.kind) {
    case 'message': {
      const names = d.buttons.length ? d.buttons : ['OK'];
      openPanel([title, buttonRow(names.map((b, k) => el('button', { onclick: () => answer({ kind: 'button', button: k + 1 }) }, b)))]);
      break;
    }
    case 'text': {
      const input = el('input', { type: 'text', value: d.default });
      const ok = () => answer({ kind: 'text', text: input.value });
      enterSubmits(input, ok);
      const names = d.buttons.length ? d.buttons : ['OK', 'Cancel'];
      openPanel([title, input, buttonRow(names.map((b, k) => el('button', { onclick: k === 0 ? ok : () => answer({ kind: 'button', button: k + 1 }) }, b)))]);
      break;
    }
    case 'fields': {
      const inputs = d.labels.map((l, k) => el('input', { type: 'text', value: d.values[k] || '' }));
      const ok = () => answer({ kind: 'fields', fields: inputs.map(i => i.value) });
      inputs.forEach(i => enterSubmits(i, ok));
      openPanel([title, ...d.labels.map((l, k) => el('label', {}, l, inputs[k])), okCancel(ok)]);
      break;
    }
    case 'choose': case 'choice': {
      let chosen = d.kind === 'choice' ? d.pre : 0;
      const list = el('div', { class: 'list' });
      const ok = () => chosen >= 1 && answer({ kind: 'item', item: chosen });
      d.items.forEach((text, k) => {
        const row = el('div', { class: chosen === k + 1 ? 'chosen' : '', 'data-item': k + 1 }, text);
        row.addEventListener('click', () => { chosen = k + 1; list.querySelectorAll('div').forEach(r => r.classList.remove('chosen')); row.classList.add('chosen'); });
        row.addEventListener('dblclick', ok);
        list.append(row);
      });
      openPanel([title, d.labels.length ? el('p', {}, d.labels[0]) : null, list, okCancel(ok)].filter(Boolean));
      break;
    }
    case 'file': fileChooser(d, title); break;
    case 'zoom': {
      const inputs = d.frame.map(v => el('input', { type: 'text', value: String(v) }));
      d.inputs = inputs;
      const ok = () => answer({ kind: 'rect', rect: inputs.map(i => Number(i.value)) });
      openPanel([title, el('p', {}, 'Drag a rectangle on the window, or type the frame.'),
        ...['x min', 'y min', 'x max', 'y max'].map((l, k) => el('label', {}, l, inputs[k])), okCancel(ok)], true);
      break;
    }
    default: cancel();
  }
}

function finishZoomDrag() {
  const z = zoomDrag, d = currentDialog, s = z.w.meta.scale; // xmin ymin px0 py0 sx sy
  zoomDrag = null; z.w.dirty = true; schedule();
  if (!d || d.kind !== 'zoom' || !s[4] || !s[5]) return;
  const ux = px => s[0] + (px - s[2]) / s[4], uy = py => s[1] + (s[3] - py) / s[5];
  const r = [ux(Math.min(z.x0, z.x1)), uy(Math.max(z.y0, z.y1)), ux(Math.max(z.x0, z.x1)), uy(Math.min(z.y0, z.y1))];
  if (r[2] > r[0] && r[3] > r[1]) answer({ kind: 'rect', rect: r });
}

function globMatch(mask, name) {
  if (!mask || mask === '*') return true;
  return mask.split(/[;,\s]+/).filter(Boolean).some(m => new RegExp('^' + m.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$').test(name));
}
function fileChooser(d, title) {
  const where = el('div', { class: 'path' });
  const list = el('div', { class: 'list' });
  const name = el('input', { type: 'text', placeholder: 'file name' });
  const all = el('input', { type: 'checkbox' });
  let dir = d.dir;
  const join = (a, b) => a ? a + '/' + b : b;
  const ok = () => name.value && answer({ kind: 'file', path: join(dir, name.value) });
  enterSubmits(name, ok);
  async function show(next) {
    const r = await fetch(api('/api/files', { dir: next }));
    if (!r.ok) { status('cannot open that folder'); return; }
    const listing = await r.json();
    dir = listing.dir;
    where.textContent = './' + dir;
    list.replaceChildren();
    if (dir) list.append(el('div', { class: 'folder', onclick: () => show(dir.split('/').slice(0, -1).join('/')) }, '..'));
    for (const e of listing.entries) {
      if (!e.dir && !all.checked && !globMatch(d.mask, e.name)) continue;
      const row = el('div', { class: e.dir ? 'folder' : '', 'data-name': e.name }, e.name + (e.dir ? '/' : ''));
      row.addEventListener('click', () => e.dir ? show(join(dir, e.name)) : (name.value = e.name));
      if (!e.dir) row.addEventListener('dblclick', () => { name.value = e.name; ok(); });
      list.append(row);
    }
  }
  all.addEventListener('change', () => show(dir));
  openPanel([title, where, list, el('label', {}, all, ' show every file' + (d.mask ? ' (not only ' + d.mask + ')' : '')), name, okCancel(ok)]);
  name.focus();
  show(dir);
}

start();
