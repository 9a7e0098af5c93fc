// What a turn costs in the page, per browser and renderer: plays the same
// commands in each (interleaved, a fresh browser profile each round) and
// prints per command, from the command to its next prompt drawn, the
// processor time of the whole browser (every process: the page's, the GPU
// process that draws WebGL), less what it costs doing nothing for as long;
// in Chromium also the page's own script, style and layout time, and all
// the work of the page's main thread (script, style, layout, paint and the
// rest of drawing a frame there; not the rasterising of other threads and
// processes); the wall time; and when the first text showed. The first command of a page is
// measured apart: its first key also starts the page's sound (the
// browser's audio output is opened once, then), which is no part of a turn.
//
//   node tools/turns.mjs PAGE.html... [--rounds N] [--turns N] [--floor]   (--turns 0: only the first text)
//
// Each PAGE.html is a page of the example world (`vellumark-world web`), for
// example one before and one after a change. A page built with the widget's
// WebGL add-on is measured twice: with the DOM renderer, WebGL hidden from
// it, and with WebGL, the name of the browser's renderer hidden from it (a
// page keeps the DOM renderer where WebGL is drawn in software, as it is on
// a machine without a graphics processor). Headless Firefox has no WebGL:
// run under a display (xvfb-run) for its WebGL figures. With --floor each
// page is also measured drawing nothing once the game waits for its first
// command (the rows of elements, left as they are): what a turn costs
// besides drawing, so that the drawing's share is the difference.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args.splice(at, 2)[1]) : fallback;
};
const rounds = option('--rounds', 3);
const laps = option('--turns', 80) / 4;
const floorAt = args.indexOf('--floor');
const floor = floorAt >= 0;
if (floor) args.splice(floorAt, 1);
if (!args.length || !args.every((file) => existsSync(file))) {
  console.error('usage: node tools/turns.mjs PAGE.html... [--rounds N] [--turns N]');
  process.exit(2);
}

// From the driveway into the garage and back, a look and the key after it:
// no tune, so the time between commands is the browser's alone.
const START = '/PDRIVEWAY';
const TOUR = Array.from({ length: laps }, () => ['n', 's', 'look', '']).flat();
const FIRST = ['look'];

const BROWSERS = {
  chromium: () => puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    // WebGL in software where the machine has no GPU for the browser.
    args: ['--no-sandbox', '--mute-audio', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  }),
  // Headless Firefox has no WebGL; on a display (Xvfb will do) it has.
  firefox: () => puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: !process.env.DISPLAY,
  }),
};

// The processor time, ms, of a browser and every process it started (its
// tabs, its GPU process), from /proc.
function processorTime(root) {
  const stats = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // pid (name) state ppid ... utime stime: the name may hold blanks.
      const text = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.push({ pid: Number(entry), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) { /* gone meanwhile */ }
  }
  const tree = new Set([root]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of stats) {
      if (!tree.has(p.pid) && tree.has(p.ppid)) {
        tree.add(p.pid);
        grown = true;
      }
    }
  }
  return stats.filter((p) => tree.has(p.pid)).reduce((sum, p) => sum + p.ticks, 0) * 10;
}

function hideWebgl() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return /webgl/.test(type) ? null : getContext.call(this, type, ...rest);
  };
}

function hideRendererName() {
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!type) continue;
    const getExtension = type.prototype.getExtension;
    type.prototype.getExtension = function (name, ...rest) {
      return name === 'WEBGL_debug_renderer_info' ? null : getExtension.call(this, name, ...rest);
    };
  }
}

// The widget's rows stay as they are once the game waits for its first
// command (run after hideWebgl, before the page's own script).
function drawNothing() {
  let shown;
  Object.defineProperty(window, 'vellumark', {
    configurable: true,
    get: () => shown,
    set: (value) => {
      shown = value;
      const service = value && value.term && value.term._core && value.term._core._renderService;
      const renderer = service && service._renderer && service._renderer.value;
      if (!renderer || typeof renderer.renderRows !== 'function') return;
      const draw = renderer.renderRows;
      renderer.renderRows = function (...rows) {
        return shown.firstPromptMs === null ? draw.apply(this, rows) : undefined;
      };
    },
  });
}

const idle = (page) => page.waitForFunction(() => window.vellumark && window.vellumark.idle(),
                                            { timeout: 30000, polling: 25 });

// Chromium's count of the page's script, style and layout time, ms.
async function scriptTime(cdp) {
  if (!cdp) return NaN;
  const { metrics } = await cdp.send('Performance.getMetrics');
  const ms = (name) => metrics.find((m) => m.name === name).value * 1000;
  return ms('ScriptDuration') + ms('RecalcStyleDuration') + ms('LayoutDuration');
}
// And of all the tasks of its main thread, ms.
async function mainThreadTime(cdp) {
  if (!cdp) return NaN;
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
}

// Plays `lines` in the page as typed (the widget's own input event) and
// waits after each until the game waits again and its screen is drawn.
function playInPage(lines) {
  const term = window.vellumark.term;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const idle = () => new Promise((resolve) => {
    const check = () => (window.vellumark.idle() ? resolve() : setTimeout(check, 1));
    check();
  });
  return (async () => {
    const start = performance.now();
    for (const line of lines) {
      term.input(line + '\r', true);
      await idle();
      await frame();
      await frame();
    }
    return performance.now() - start;
  })();
}

// What the browser costs a ms doing nothing with the page open.
async function idleCost(browser, page, cdp) {
  const pid = browser.process().pid;
  const before = { cpu: processorTime(pid), script: await scriptTime(cdp), main: await mainThreadTime(cdp) };
  const wall = await page.evaluate(() => new Promise((resolve) => {
    const start = performance.now();
    setTimeout(() => resolve(performance.now() - start), 2000);
  }));
  return { cpu: (processorTime(pid) - before.cpu) / wall, script: (await scriptTime(cdp) - before.script) / wall,
           main: (await mainThreadTime(cdp) - before.main) / wall };
}

async function measure(browser, kind, url, renderer) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.evaluateOnNewDocument(renderer === 'webgl' ? hideRendererName : hideWebgl);
  if (renderer === 'none') await page.evaluateOnNewDocument(drawNothing);
  let cdp = null;
  if (kind === 'chromium') {
    cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
  }
  await page.goto(`${url}?args=${encodeURIComponent(START)}`);
  await idle(page);
  const drawn = await page.evaluate(() => ({
    webgl: !!document.querySelector('#screen canvas') && !document.querySelector('.xterm-rows')?.childElementCount,
    firstText: window.vellumark.firstOutputMs,
  }));
  if (drawn.webgl !== (renderer === 'webgl')) {
    await context.close();
    return null;  // no WebGL add-on or no WebGL in this browser: the DOM renderer drew
  }
  if (!TOUR.length) {
    await context.close();
    return { cpu: NaN, script: NaN, main: NaN, wall: NaN, firstText: drawn.firstText, first: { script: NaN, wall: NaN } };
  }
  const rate = await idleCost(browser, page, cdp);
  const pid = browser.process().pid;
  const opening = await scriptTime(cdp);
  const firstWall = await page.evaluate(playInPage, FIRST);
  const first = { script: await scriptTime(cdp) - opening - rate.script * firstWall, wall: firstWall };
  const before = { cpu: processorTime(pid), script: await scriptTime(cdp), main: await mainThreadTime(cdp) };
  const wall = await page.evaluate(playInPage, TOUR);
  const cpu = processorTime(pid) - before.cpu - rate.cpu * wall;
  const script = await scriptTime(cdp) - before.script - rate.script * wall;
  const main = await mainThreadTime(cdp) - before.main - rate.main * wall;
  await context.close();
  const turns = TOUR.length;
  return { cpu: cpu / turns, script: script / turns, main: main / turns, wall: wall / turns,
           firstText: drawn.firstText, first };
}

const results = {};
const browsers = {};
for (const kind of Object.keys(BROWSERS)) browsers[kind] = await BROWSERS[kind]();
for (let round = 0; round < rounds; ++round) {
  for (const kind of Object.keys(BROWSERS)) {
    for (const file of round % 2 ? args.slice().reverse() : args) {
      const renderers = floor ? ['dom', 'webgl', 'none'] : ['dom', 'webgl'];
      for (const renderer of round % 2 ? renderers.reverse() : renderers) {
        const key = `${file}: ${kind} ${renderer === 'none' ? 'drawing nothing (the floor)' : renderer}`;
        const result = await measure(browsers[kind], kind, pathToFileURL(file).href, renderer);
        results[key] ||= [];
        if (result) results[key].push(result);
      }
    }
  }
}
for (const browser of Object.values(browsers)) await browser.close();

const stats = (values, digits) => {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return '-';
  const f = (x) => x.toFixed(digits);
  return `${f(v[Math.floor(v.length / 2)])} (${f(v[0])}-${f(v[v.length - 1])})`;
};
console.log(`${TOUR.length} commands a round after a first one, ${rounds} rounds; ms, median (min-max)`);
for (const [key, list] of Object.entries(results)) {
  if (!list.length) {
    console.log(`${key} does not draw with WebGL here`);
    continue;
  }
  const scripted = list.some((r) => !Number.isNaN(r.script))
    ? `  page's script, style, layout ${stats(list.map((r) => r.script), 2)}` +
      `  page's main thread ${stats(list.map((r) => r.main), 2)}` : '';
  const firstScripted = list.some((r) => !Number.isNaN(r.first.script))
    ? ` script, style, layout ${stats(list.map((r) => r.first.script), 2)},` : '';
  console.log(`${key}\n    processor a turn ${stats(list.map((r) => r.cpu), 2)}${scripted}` +
              `  wall a turn ${stats(list.map((r) => r.wall), 1)}` +
              `  first text ${stats(list.map((r) => r.firstText), 0)}` +
              `\n    first command:${firstScripted} wall ${stats(list.map((r) => r.first.wall), 1)}`);
}
