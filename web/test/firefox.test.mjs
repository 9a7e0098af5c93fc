// The same page in Firefox: it starts from the file, plays, and keeps the
// world over a reload.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  launchWith, makeExampleWorld, makePage, pageUrl, requirePrerequisites, scratch, screenRows, typeLine, waitIdle,
} from './harness.mjs';

const FIREFOX = process.env.VELLUMARK_FIREFOX || '/usr/bin/firefox-esr';
const puppeteer = await requirePrerequisites([[FIREFOX, 'apt install firefox-esr']]);
let browser;
let file;
const dir = scratch();

before(async () => {
  file = makePage(makeExampleWorld(join(dir.dir, 'example')), join(dir.dir, 'example.html'));
  browser = await launchWith(puppeteer, { browser: 'firefox', executablePath: FIREFOX, headless: true });
});
after(async () => {
  await browser?.close();
  dir.remove();
});

test('the page plays in Firefox and keeps the world over a reload', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e.message || e)));
  await page.goto(pageUrl(file));
  await waitIdle(page);
  const screen = async () => (await screenRows(page)).join('\n');
  assert.match(await screen(), /You are in a large carpeted room/);
  await typeLine(page, 's');
  assert.match(await screen(), /You are in a small hall/);
  assert.equal(await page.evaluate(() => document.getElementById('status').textContent), '',
               'the browser keeps the saved game');
  await page.reload();
  await waitIdle(page);
  assert.match(await screen(), /You are in a small hall/);
  assert.deepEqual(errors, []);
});


test('the text view plays in Firefox and keeps its lines in a live region', async () => {
  // A storage of its own: the first test's tab still holds the world.
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.goto(pageUrl(file));
  await waitIdle(page);
  await page.click('#view');
  await page.waitForSelector('#text-input', { visible: true });
  await page.focus('#text-input');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  await waitIdle(page);
  const column = await page.evaluate(() => ({
    live: document.getElementById('text-lines').getAttribute('aria-live'),
    label: document.querySelector('label[for="text-input"]').textContent,
    lines: [...document.querySelectorAll('#text-lines div')].map((d) => d.textContent),
  }));
  assert.equal(column.live, 'polite');
  assert.equal(column.label, 'Command');
  assert.ok(column.lines.some((l) => l.endsWith('?: n')), column.lines.join('\n'));
  assert.ok(column.lines.some((l) => l.startsWith('You are in a large carpeted room')));
});
