// What the browser tests share: the example world and a page made from it,
// headless Chromium, and the game's screen read from the terminal widget.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before } from 'node:test';

export const CHROMIUM = process.env.VELLUMARK_CHROMIUM || '/usr/bin/chromium';
const VARIABLES = {
  player: 'VELLUMARK_PLAYER',
  game: 'VELLUMARK_BINARY',
  tool: 'VELLUMARK_WORLD_BINARY',
  source: 'VELLUMARK_SOURCE_DIR',
};
export const env = Object.fromEntries(
  Object.entries(VARIABLES).map(([key, variable]) => [key, process.env[variable]]));

// Without its tools a test cannot run: on a developer's machine it is
// skipped (exit code 77, which ctest reports as a skip) with the reason; in
// CI that would hide a broken set-up, so it fails.
// `browsers` are further programs a test needs, each with how to get it.
export async function requirePrerequisites(browsers = [[CHROMIUM, 'apt install chromium']]) {
  const missing = [];
  for (const [key, variable] of Object.entries(VARIABLES)) {
    if (!env[key]) missing.push(`${variable} is not set (run the tests through ctest)`);
  }
  if (env.player && !existsSync(env.player)) missing.push(`${env.player} is missing (make web builds it)`);
  for (const [program, how] of browsers) {
    if (!existsSync(program)) missing.push(`${program} is missing (${how})`);
  }
  let puppeteer = null;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (e) {
    missing.push('puppeteer-core is not installed (npm ci in web/)');
  }
  if (missing.length) {
    const text = 'Browser tests cannot run:\n  ' + missing.join('\n  ');
    if (process.env.CI) throw new Error(text);
    console.log(text + '\nSkipped.');
    process.exit(77);
  }
  return puppeteer;
}

export function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'vellumark-browser-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// The first run of the terminal game in an empty folder writes the example world.
export function makeExampleWorld(folder) {
  execFileSync('mkdir', ['-p', folder]);
  const run = spawnSync(env.game, [], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  if (run.status !== 0) throw new Error(`first run failed: ${run.stderr}`);
  return folder;
}

export function makePage(world, page, extra = []) {
  execFileSync(env.tool, ['web', world, '-o', page, ...extra], { stdio: 'pipe' });
  return page;
}

// The terminal game in transcript mode: the input lines, the output.
export function playInTerminal(folder, lines) {
  const run = spawnSync(env.game, [], { cwd: folder, input: lines.map((l) => l + '\n').join('') });
  return { status: run.status, out: run.stdout.toString('utf8') };
}

// Every browser a test file starts is closed when the file's tests are
// done, whether they passed, failed or timed out: a browser left open keeps
// node from exiting, and the test would hang until ctest gives up on it.
// One that does not close in time, and any still running when the process
// exits, is killed with its whole process group (puppeteer starts it as the
// group's leader), renderers and helpers included.
const running = new Set();
const CLOSE_DEADLINE_MS = 10000;

function killGroup(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch (e) {
    try { child.kill('SIGKILL'); } catch (e2) { /* already gone */ }
  }
}

async function closeOrKill(browser) {
  const child = browser.process();
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, CLOSE_DEADLINE_MS); });
  try {
    await Promise.race([browser.close().catch(() => {}), late]);
  } finally {
    clearTimeout(timer);
    killGroup(child);
  }
}

after(async () => {
  await Promise.all([...running].map(closeOrKill));
});
process.on('exit', () => {
  for (const browser of running) killGroup(browser.process());
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    for (const browser of running) killGroup(browser.process());
    process.exit(128 + (signal === 'SIGINT' ? 2 : signal === 'SIGTERM' ? 15 : 1));
  });
}

// Any browser, with `options` as puppeteer takes them, closed as above.
export async function launchWith(puppeteer, options) {
  const browser = await puppeteer.launch({ handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false, ...options });
  const child = browser.process();
  if (child && child.exitCode === null && child.signalCode === null) {
    running.add(browser);
    child.once('exit', () => running.delete(browser));
  }
  return browser;
}

export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--mute-audio'];

export async function launch(puppeteer, options = {}) {
  return launchWith(puppeteer, {
    executablePath: CHROMIUM,
    headless: true,
    args: [...CHROMIUM_ARGS, '--autoplay-policy=user-gesture-required'],
    ...options,
  });
}

export function pageUrl(file, args) {
  const url = pathToFileURL(file);
  if (args) url.search = '?args=' + encodeURIComponent(args);
  return url.href;
}

// A page of its own storage (a fresh browser context), opened and waiting
// for the player; `first` runs in the page before its own scripts.
export async function openGame(browser, file, { args, context, downloadPath, first } = {}) {
  const ctx = context || await browser.createBrowserContext(
    downloadPath ? { downloadBehavior: { policy: 'allow', downloadPath } } : {});
  const page = await ctx.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  if (first) await page.evaluateOnNewDocument(first);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl(file, args));
  await waitIdle(page);
  return { ctx, page, errors };
}

// Waits until `fn` (run in the page, given `arg`) is true. It polls on a
// timer, not on animation frames, which a hidden tab never draws; the
// deadline is generous because a loaded machine can be very slow.
export async function waitUntil(page, fn, arg, timeout = 60000) {
  await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
}

// Waits until `file` exists (a download is written under another name and
// renamed when complete).
export async function waitForFile(file, timeout = 60000) {
  for (const end = Date.now() + timeout; !existsSync(file);) {
    if (Date.now() > end) throw new Error(`${file} did not appear in ${timeout / 1000} s`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export async function waitIdle(page, timeout = 20000) {
  await page.waitForFunction(() => window.vellumark && window.vellumark.idle(), { timeout, polling: 25 });
}

export async function waitEnded(page, timeout = 20000) {
  await page.waitForFunction(() => window.vellumark.ended() && window.vellumark.idle(), { timeout, polling: 25 });
}

// Types a line into the widget, as the player does, and waits until the
// game has read it and waits again.
export async function typeLine(page, text) {
  await page.focus('#screen textarea');
  if (text) await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waitIdle(page);
}

// The 25 rows of the game's screen, from the widget.
export async function screenRows(page) {
  return page.evaluate(() => {
    const b = window.vellumark.term.buffer.active;
    const rows = [];
    for (let i = 0; i < 25; ++i) rows.push(b.getLine(b.baseY + i).translateToString(true));
    return rows;
  });
}

// Every line of the widget's buffer, scrollback and screen.
export async function widgetLines(page) {
  return page.evaluate(() => {
    const b = window.vellumark.term.buffer.active;
    const lines = [];
    for (let i = 0; i < b.length; ++i) lines.push(b.getLine(i).translateToString(true));
    return lines;
  });
}

// What was shown since `before` (the widget's lines then): the lines that
// are new or changed, less one copy of each row the screen held then, since
// clearing the screen copies it into the scrollback as it stood. Lines that
// scrolled back never change, so this is what the game wrote since,
// wherever it now stands.
export async function shownSince(page, before) {
  const now = await widgetLines(page);
  const copies = new Map();
  for (const line of before.slice(-25)) {
    if (line.trim()) copies.set(line, (copies.get(line) || 0) + 1);
  }
  return now.filter((line, i) => {
    if (i < before.length && before[i] === line) return false;
    const left = copies.get(line);
    if (!left) return true;
    copies.set(line, left - 1);
    return false;
  }).join('\n');
}

// The walkthrough format of `vellumark-world walk`.
export function parseWalkthrough(text) {
  const walk = { args: '', steps: [], end: null };
  text.split('\n').forEach((raw, i) => {
    const line = raw.replace(/\r$/, '').trimStart();
    if (!line || line.startsWith('#')) return;
    const rest = line.slice(1).replace(/^ /, '');
    switch (line[0]) {
      case '!': walk.args = rest; break;
      case '>': walk.steps.push({ input: true, text: rest, line: i + 1 }); break;
      case '?': walk.steps.push({ input: false, text: rest, line: i + 1 }); break;
      case '=': walk.end = rest.trim(); break;
      default: throw new Error(`line ${i + 1}: not a walkthrough line`);
    }
  });
  return walk;
}

// Plays a walkthrough by typing into the page (with `enter`, typeLine
// unless given); checks its texts as `walk` does (each shown since the
// input before it) and how the run ended (the ending screens' texts at
// column 38 of row 12). Returns a list of failures.
export async function playWalkthrough(page, walk, enter = typeLine) {
  const failures = [];
  let before = [];
  let pending = [];
  const check = async () => {
    const shown = await shownSince(page, before);
    for (const step of pending) {
      if (!shown.includes(step.text)) failures.push(`line ${step.line}: "${step.text}" was not shown\n${shown}`);
    }
    pending = [];
  };
  for (const step of walk.steps) {
    if (!step.input) {
      pending.push(step);
      continue;
    }
    await check();
    before = await widgetLines(page);
    await enter(page, step.text);
  }
  if (walk.end) await waitEnded(page);
  await check();
  const row12 = (await screenRows(page))[11].slice(37);
  const ended = row12.startsWith('You Win!') ? 'win' : row12.startsWith('Sorry!!!!! You Lose!') ? 'lose' : 'quit';
  if (walk.end && walk.end !== ended) failures.push(`the run was to end in ${walk.end}, but it ended in ${ended}`);
  return failures;
}

// The example world's page and one browser, shared by the tests of a file
// and closed after its last test.
export function examplePageFixture(puppeteer) {
  const fx = { browser: null, file: null, dir: scratch() };
  before(async () => {
    fx.file = makePage(makeExampleWorld(join(fx.dir.dir, 'example')), join(fx.dir.dir, 'example.html'));
    fx.browser = await launch(puppeteer);
  });
  after(async () => {
    await fx.browser?.close();
    fx.dir.remove();
  });
  return fx;
}
