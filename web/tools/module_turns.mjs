// What the game's own module costs a turn in the page: the time the page's
// main thread spends running the game's WebAssembly and its glue code, from
// the moment a wait of the game ends (the player's key, a timer) until the
// game waits again, less what the page's own handlers of the game's calls
// (writing to the widget's queue, the text view) take meanwhile. The
// widget's drawing is not in it: web/tools/turns.mjs counts the whole turn.
// Pages are measured interleaved, a fresh browser context each round.
//
//   node tools/module_turns.mjs PAGE.html... [--rounds N] [--turns N] [--profile OUT.json]
//
// Each PAGE.html is a page of the example world (`vellumark-world web`), for
// example one before and one after a change of the module. --profile also
// writes Chromium's CPU profile of the last round of the first page, for
// the time of each of the module's functions (a module linked with
// --profiling-funcs keeps their names).
import { existsSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
};
const rounds = Number(option('--rounds', 5));
const laps = Number(option('--turns', 80)) / 4;
const profileOut = option('--profile', null);
if (!args.length || !args.every((file) => existsSync(file))) {
  console.error('usage: node tools/module_turns.mjs PAGE.html... [--rounds N] [--turns N] [--profile OUT.json]');
  process.exit(2);
}

// The tour of web/tools/turns.mjs: into the garage and back, a look and the
// key after it; no tune. The first command (it opens the audio output) is
// played before the count starts.
const START = '/PDRIVEWAY';
const TOUR = Array.from({ length: laps }, () => ['n', 's', 'look', '']).flat();

// Runs in the page before its scripts: every call of the game to the page
// is timed, and each stretch from the end of one of the game's waits to the
// start of the next is added up.
function timeTheModule() {
  const clock = { running: 0, host: 0, calls: 0, resumedAt: null };
  window.vellumarkModuleClock = clock;
  const asynchronous = new Set(['waitByte', 'sleep', 'tone', 'files', 'waitNextRun']);
  const wrapHost = (host) => {
    const timed = {};
    for (const [name, call] of Object.entries(host)) {
      timed[name] = (...values) => {
        const start = performance.now();
        if (asynchronous.has(name) && clock.resumedAt !== null) {
          clock.running += start - clock.resumedAt;
          clock.resumedAt = null;
        }
        const result = call(...values);
        const end = performance.now();
        ++clock.calls;
        if (!asynchronous.has(name)) {
          clock.host += end - start;
          return result;
        }
        return Promise.resolve(result).then((value) => {
          clock.resumedAt = performance.now();
          return value;
        });
      };
    }
    timed.timed = true;
    return timed;
  };
  // The module's script defines createVellumark and the page's unpacking
  // wraps it again: the host is timed once, by whichever is called first.
  let create;
  Object.defineProperty(window, 'createVellumark', {
    configurable: true,
    get: () => create,
    set: (value) => {
      create = (options) => value(options.host.timed ? options
                                                      : { ...options, host: wrapHost(options.host) });
    },
  });
}

function playInPage(lines) {
  const term = window.vellumark.term;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const idle = () => new Promise((resolve) => {
    const check = () => (window.vellumark.idle() ? resolve() : setTimeout(check, 1));
    check();
  });
  return (async () => {
    for (const line of lines) {
      term.input(line + '\r', true);
      await idle();
      await frame();
    }
  })();
}

const readClock = (page) => page.evaluate(() => ({ ...window.vellumarkModuleClock }));

async function measure(browser, url, profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.evaluateOnNewDocument(timeTheModule);
  await page.goto(`${url}?args=${encodeURIComponent(START)}`);
  await page.waitForFunction(() => window.vellumark && window.vellumark.idle(), { timeout: 30000, polling: 25 });
  const firstText = await page.evaluate(() => window.vellumark.firstOutputMs);
  await page.evaluate(playInPage, ['look']);
  let cdp = null;
  if (profile) {
    cdp = await page.createCDPSession();
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
    await cdp.send('Profiler.start');
  }
  const before = await readClock(page);
  await page.evaluate(playInPage, TOUR);
  const after = await readClock(page);
  if (cdp) writeFileSync(profile, JSON.stringify((await cdp.send('Profiler.stop')).profile));
  await context.close();
  const turns = TOUR.length;
  return {
    module: (after.running - before.running - (after.host - before.host)) / turns,
    host: (after.host - before.host) / turns,
    calls: (after.calls - before.calls) / turns,
    firstText,
  };
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--mute-audio'],
});
const results = Object.fromEntries(args.map((file) => [file, []]));
for (let round = 0; round < rounds; ++round) {
  for (const file of round % 2 ? args.slice().reverse() : args) {
    const profile = profileOut && file === args[0] && round === rounds - 1 ? profileOut : null;
    results[file].push(await measure(browser, pathToFileURL(file).href, profile));
  }
}
await browser.close();

const sorted = (values) => values.slice().sort((a, b) => a - b);
const spread = (values, digits) => {
  const v = sorted(values);
  const f = (x) => x.toFixed(digits);
  return `${f(v[Math.floor(v.length / 2)])} (${f(v[0])}-${f(v[v.length - 1])})`;
};
console.log(`${TOUR.length} commands a round after a first one, ${rounds} rounds; median (min-max)`);
for (const [file, list] of Object.entries(results)) {
  console.log(`${file}\n    module a turn ${spread(list.map((r) => r.module * 1000), 0)} µs` +
              `  page's handlers of its calls ${spread(list.map((r) => r.host * 1000), 0)} µs` +
              `  calls a turn ${spread(list.map((r) => r.calls), 1)}` +
              `  first text ${spread(list.map((r) => r.firstText), 0)} ms`);
}
// Each page against the first, round by round (the rounds were interleaved).
for (const file of args.slice(1)) {
  const ratios = results[file].map((r, i) => r.module / results[args[0]][i].module);
  const v = sorted(ratios);
  console.log(`${file} / ${args[0]}: module a turn ${v[0].toFixed(2)} / ` +
              `${v[Math.floor(v.length / 2)].toFixed(2)} / ${v[v.length - 1].toFixed(2)} (min / median / max)`);
}
