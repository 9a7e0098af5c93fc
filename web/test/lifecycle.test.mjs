// A page the browser ends without an orderly close: frozen as phones freeze
// background tabs, then killed. The next open finds what an orderly end
// would have left; the download meanwhile holds the same. A failed save
// stops the game and says so.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  CHROMIUM, CHROMIUM_ARGS, launchWith, makeExampleWorld, makePage, openGame, pageUrl,
  requirePrerequisites, scratch, screenRows, typeLine, waitForFile, waitIdle, waitUntil,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const dir = scratch();
let file;
before(() => {
  file = makePage(makeExampleWorld(join(dir.dir, 'example')), join(dir.dir, 'example.html'));
});
after(() => dir.remove());

// A browser whose storage outlives it, as a phone's does.
const launchKeeping = (profile, downloadPath) => launchWith(puppeteer, {
  executablePath: CHROMIUM,
  headless: true,
  userDataDir: profile,
  args: CHROMIUM_ARGS,
}).then(async (browser) => {
  if (downloadPath) {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath });
  }
  return browser;
});

async function openIn(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.goto(pageUrl(file));
  await waitIdle(page);
  return page;
}

async function hide(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
}

const screenText = async (page) => (await screenRows(page)).join('\n');
const bytes = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));
// The stored files as text.
const stored = (page) => page.evaluate(() => Object.fromEntries(
  [...window.vellumark.files()].map(([k, v]) => [k, String.fromCharCode(...v)])));
const lineOf = (text, n) => text.split('\r\n')[n - 1];

test('frozen and killed while holding the newspaper, the next open finds it at the front step', { timeout: 120000 }, async () => {
  const profile = join(dir.dir, 'profile');
  const downloads = join(dir.dir, 'downloads');
  mkdirSync(downloads);
  let browser = await launchKeeping(profile, downloads);
  let page = await openIn(browser);
  await typeLine(page, 's');
  await typeLine(page, 's');                 // the front step
  await typeLine(page, 'take newspaper');

  // The download while holding it has it put down, and the front step kept.
  await page.click('#download');
  const tar = join(downloads, 'example.tar');
  await waitForFile(tar);
  const unpacked = join(dir.dir, 'unpacked');
  mkdirSync(unpacked);
  execFileSync('tar', ['-xf', tar, '-C', unpacked]);
  const step = readFileSync(join(unpacked, 'example', 'Fronstep.wpd'), 'latin1');
  assert.match(lineOf(step, 12), /NEWSPAPER/);
  assert.match(lineOf(readFileSync(join(unpacked, 'example', 'VelCFG.wpd'), 'latin1'), 2), /^fronstep$/i);
  assert.doesNotMatch(lineOf((await stored(page))['Fronstep.wpd'], 12), /NEWSPAPER/,
                      'while the game runs on, the player holds it');

  // Another tab in front hides this one; then it is frozen, and the
  // browser killed.
  await hide(page);
  await waitUntil(page, () => window.vellumark.saved() &&
    /NEWSPAPER/.test(String.fromCharCode(...window.vellumark.files().get('Fronstep.wpd'))));
  const session = await page.createCDPSession();
  await session.send('Page.setWebLifecycleState', { state: 'frozen' });
  const killed = browser.process();
  const gone = new Promise((resolve) => {
    if (killed.exitCode !== null || killed.signalCode !== null) resolve();
    else killed.once('exit', resolve);
  });
  killed.kill('SIGKILL');
  await gone;

  browser = await launchKeeping(profile);
  page = await openIn(browser);
  assert.match(await screenText(page), /You stand on a weathered concrete front step/, 'the position was stored');
  await typeLine(page, 'look');
  assert.match(await screenText(page), /NEWSPAPER/, 'the newspaper lies where the player stood');
  await typeLine(page, '');
  await typeLine(page, 'i');
  assert.doesNotMatch(await screenText(page), /NEWSPAPER/, 'and is not carried');
  await browser.close();
});

test('a hidden page shown again goes on with the same run, and nothing is doubled', { timeout: 120000 }, async () => {
  const browser = await launchWith(puppeteer, { executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  const { page } = await openGame(browser, file);
  await typeLine(page, 's');
  await typeLine(page, 's');
  await typeLine(page, 'take newspaper');
  await hide(page);
  await waitUntil(page, () => window.vellumark.saved() &&
    /NEWSPAPER/.test(String.fromCharCode(...window.vellumark.files().get('Fronstep.wpd'))));
  await page.bringToFront();
  await waitUntil(page, () => window.vellumark.saved() &&
    !/NEWSPAPER/.test(String.fromCharCode(...window.vellumark.files().get('Fronstep.wpd'))));
  await typeLine(page, 'n');
  await typeLine(page, 'drop');               // in the front hall
  const files = await stored(page);
  const holders = Object.entries(files).filter(([name, text]) =>
    name !== 'VelCFG.wpd' && !/^vellog/i.test(name) && /NEWSPAPER/.test(lineOf(text, 12) || ''));
  assert.deepEqual(holders.map(([name]) => name), ['Fronhall.wpd']);
  await browser.close();
});

test('a failed save stops the game, says so, and offers the download until it works again', { timeout: 120000 }, async () => {
  const browser = await launchWith(puppeteer, { executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  // The browser's storage refuses writes while `failSaves` is set, as a
  // full disk or a private window's quota does.
  await page.evaluateOnNewDocument(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.failSaves) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.apply(this, args);
    };
  });
  await page.goto(pageUrl(file));
  await waitIdle(page);
  await typeLine(page, 's');
  await page.evaluate(() => { window.failSaves = true; });
  await page.focus('#screen textarea');
  await page.keyboard.type('take bowlingball\r');
  await page.waitForSelector('#save-problem:not([hidden])');
  const text = await page.$eval('#save-problem-text', (e) => e.textContent);
  assert.match(text, /no longer being kept/);
  assert.match(text, /no more room/);
  assert.ok(await page.$('#save-download'), 'the download is offered');

  // The game waits at its next prompt: what is typed is held back.
  await page.focus('#screen textarea');
  await page.keyboard.type('n\r');
  await new Promise((r) => setTimeout(r, 500));
  assert.match(await screenText(page), /You are in a small hall/);

  // Still failing: it says so again, and still waits.
  await page.click('#save-retry');
  await waitUntil(page, () => /failed again/.test(document.getElementById('save-problem-text').textContent));
  assert.match(await screenText(page), /You are in a small hall/);

  // Saving works again: the change is kept and the game goes on.
  await page.evaluate(() => { window.failSaves = false; });
  await page.click('#save-retry');
  await page.waitForSelector('#save-problem', { hidden: true });
  await waitIdle(page);
  assert.match(await screenText(page), /You are in a large carpeted room/);
  assert.doesNotMatch(lineOf((await stored(page))['Fronhall.wpd'], 12), /BOWLINGBALL/);

  // Going on without saving is the player's choice, said once.
  await page.evaluate(() => { window.failSaves = true; });
  await page.focus('#screen textarea');
  await page.keyboard.type('drop\r');
  await page.waitForSelector('#save-problem:not([hidden])');
  await page.click('#save-go-on');
  await page.waitForSelector('#save-problem', { hidden: true });
  assert.match(await page.$eval('#status', (e) => e.textContent), /without saving/);
  await page.focus('#screen textarea');
  await page.keyboard.type('look\r');
  // Shown once the game has answered; if it never is, the match below says
  // what the screen held instead.
  await waitUntil(page, () => {
    const b = window.vellumark.term.buffer.active;
    let rows = '';
    for (let i = 0; i < 25; ++i) rows += b.getLine(b.baseY + i).translateToString(true) + '\n';
    return /BOWLINGBALL/.test(rows);
  }).catch(() => {});
  assert.match(await screenText(page), /BOWLINGBALL/);
  await browser.close();
});
