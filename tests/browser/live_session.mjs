// A vembra --gui session for the browser tests: the program started with
// its statements on a pipe, the page open in headless chromium, and the
// host's own display list read back through the interpreter.
import { spawn, execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH');
}

export class LiveSession {
  static async start({ vembra, plugins, cwd, code }) {
    const s = new LiveSession();
    s.out = '';
    s.proc = spawn(vembra, ['--gui', '-e', code], { cwd, env: { ...process.env, VEMBRA_PLUGINS: plugins }, stdio: ['pipe', 'pipe', 'inherit'] });
    s.proc.stdout.on('data', d => { s.out += d.toString(); });
    const deadline = Date.now() + 20000;
    let m;
    while (!(m = s.out.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/))) {
      if (Date.now() > deadline || s.proc.exitCode !== null) throw new Error('vembra did not print its address:\n' + s.out);
      await new Promise(r => setTimeout(r, 20));
    }
    s.url = m[0];
    s.browser = await chromium.launch({ executablePath: findChromium(), headless: true });
    s.page = await s.browser.newPage({ viewport: { width: 1400, height: 1000 }, acceptDownloads: true });
    s.page.on('pageerror', e => { s.pageErrors.push(String(e)); });
    s.pageErrors = [];
    await s.page.goto(s.url);
    await s.waitFor(() => window.__live && window.__live.connected, undefined, 60000);
    return s;
  }

  // Runs statements in the interpreter (between the page's events) and
  // returns what they printed.
  async run(statements) {
    const mark = '@@done' + Math.random().toString(36).slice(2);
    const from = this.out.length;
    this.proc.stdin.write(statements + `\nmprintf("${mark}\\n");\n`);
    const deadline = Date.now() + 20000;
    while (this.out.indexOf(mark, from) < 0) {
      if (Date.now() > deadline) throw new Error('no answer to: ' + statements + '\n' + this.out.slice(from));
      await new Promise(r => setTimeout(r, 10));
    }
    return this.out.slice(from, this.out.indexOf(mark, from));
  }

  // The host's list of window w as keys "shape op width : text", in order.
  async hostList(w) {
    const text = await this.run(`d = gui_drawn(${w}); for k = 1:size(d, 1), mprintf("@@ %s\\n", d(k)); end`);
    return text.split('\n').filter(l => l.startsWith('@@ ')).map(l => {
      const words = l.slice(3).split(' ');
      const op = words.find(x => x === 'xor' || x === 'copy' || x === 'clear');
      const width = words[0] === 'text' ? '' : words.find(x => x.startsWith('width=')).slice(6);
      const t = words[0] === 'text' ? l.slice(l.indexOf(' : ', l.indexOf(' : ') + 3) + 3) : '';
      return `${words[0]} ${op} ${width === '' ? '' : Math.max(1, Number(width))} : ${t}`;
    });
  }

  // The page's list of window w in the same form.
  async pageList(w) {
    return this.page.evaluate(w => (window.__live.drawings(w) || []).map(d =>
      `${d.s === 'lines' && d.cl ? 'polygon' : d.s} ${d.op} ${d.s === 'text' ? '' : d.t} : ${d.s === 'text' ? d.txt : ''}`), w);
  }

  // Polls fn(arg) in the page until it is true.  Playwright's own
  // waitForFunction evaluates strings, which the page's policy forbids.
  async waitFor(fn, arg, timeout = 10000) {
    const deadline = Date.now() + timeout;
    while (!(await this.page.evaluate(fn, arg))) {
      if (Date.now() > deadline) throw new Error('timed out waiting for ' + fn.toString());
      await new Promise(r => setTimeout(r, 15));
    }
  }

  // Everything the page sent has run and every change it made is drawn:
  // the page's events are out, two rounds of statements pass (events are
  // served between them; while a dialog waits the interpreter runs none),
  // and the page holds the host's last change.
  async settle() {
    await this.waitFor(() => window.__live.idle());
    if (!(await this.page.evaluate(() => window.__live.asking()))) {
      await this.run('');
      await this.run('');
    }
    const state = await (await fetch(this.url.replace('/?', '/api/state?'))).json();
    await this.waitFor(seq => window.__live.seq >= seq, state.seq);
    await this.page.evaluate(() => new Promise(r => requestAnimationFrame(() => r())));
  }

  async stop() {
    if (this.browser) await this.browser.close();
    this.proc.stdin.end();
    // A dialog still waiting for the page holds the interpreter: end it.
    const timer = setTimeout(() => this.proc.kill('SIGTERM'), 5000);
    await new Promise(r => { if (this.proc.exitCode !== null || this.proc.signalCode !== null) r(); else this.proc.on('exit', r); });
    clearTimeout(timer);
    return this.proc.exitCode; // null when it had to be ended
  }
}
