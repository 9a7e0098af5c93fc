// The page stays light: the example world's page within its size, its
// WebAssembly and the widget's script unpacked by the browser, and a clear
// message, never a blank page, where that cannot be done.
import assert from 'node:assert/strict';
import { readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';

import {
  examplePageFixture, pageUrl, requirePrerequisites, screenRows, typeLine, waitIdle,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

const MOST_BYTES = 700 * 1000;

test('the example world\'s page is at most 700 KB and plays', async () => {
  const size = statSync(fx.file).size;
  assert.ok(size <= MOST_BYTES, `the page is ${size} bytes`);
  const ctx = await fx.browser.createBrowserContext();
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl(fx.file));
  await waitIdle(page);
  await typeLine(page, 's');
  assert.match((await screenRows(page)).join('\n'), /You are in a small hall/);
  assert.deepEqual(errors, []);
  await ctx.close();
});

// The packed code as the page holds it (the game's, or the widget's
// script), and the page with it changed.
function pageWithCode(name, change, variable = 'vellumarkCode') {
  const html = readFileSync(fx.file, 'utf8');
  const found = new RegExp(`(var ${variable} = ")([A-Za-z0-9+/=]+)(")`).exec(html);
  assert.ok(found, `the page holds the packed ${variable}`);
  const file = join(fx.dir.dir, `${name}.html`);
  writeFileSync(file, html.slice(0, found.index) + found[1] + change(found[2]) + found[3] +
                      html.slice(found.index + found[0].length));
  return file;
}

const middle = (code) => Math.floor(code.length / 2 / 4) * 4;
const cases = [
  {
    name: 'bytes changed inside the code',
    code: (code) => code.slice(0, middle(code)) + 'AAAA'.repeat(64) + code.slice(middle(code) + 256),
    message: /The game could not start: the game in this page is damaged .*publish the world again/,
  },
  {
    name: 'the code cut short',
    code: (code) => code.slice(0, middle(code)),
    message: /The game could not start: the game in this page is damaged/,
  },
  {
    name: 'a character base64 does not have',
    code: (code) => code.slice(0, 100) + '!' + code.slice(101),
    message: /The game could not start: the game in this page is damaged/,
  },
  {
    name: 'gzip that holds no WebAssembly',
    code: () => gzipSync(Buffer.from('not the game')).toString('base64'),
    message: /The game could not start: the game in this page is damaged/,
  },
  {
    name: 'bytes changed inside the widget\'s script',
    variable: 'vellumarkWidgetCode',
    code: (code) => code.slice(0, middle(code)) + 'AAAA'.repeat(64) + code.slice(middle(code) + 256),
    message: /The game could not start: the game in this page is damaged .*publish the world again/,
  },
  {
    name: 'a widget\'s script that does not run',
    variable: 'vellumarkWidgetCode',
    code: () => gzipSync(Buffer.from('var Terminal = ;')).toString('base64'),
    message: /The game could not start: the game in this page is damaged/,
  },
  {
    name: 'a browser without DecompressionStream',
    code: (code) => code,
    before: () => { delete window.DecompressionStream; },
    message: /The game could not start: this browser cannot unpack the game/,
  },
];

for (const c of cases) {
  test(`${c.name}: the page says why the game does not start`, async () => {
    const file = pageWithCode(c.name.replace(/\W+/g, '-'), c.code, c.variable);
    const ctx = await fx.browser.createBrowserContext();
    const page = await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    if (c.before) await page.evaluateOnNewDocument(c.before);
    await page.goto(pageUrl(file));
    await page.waitForFunction(() => document.getElementById('status').textContent !== '',
                               { timeout: 20000, polling: 25 });
    const status = await page.evaluate(() => ({
      text: document.getElementById('status').textContent,
      warning: document.getElementById('status').classList.contains('warning'),
    }));
    assert.match(status.text, c.message);
    assert.equal(status.warning, true);
    assert.equal(await page.evaluate(() => window.vellumark.firstOutputMs), null, 'no game runs');
    assert.deepEqual(errors, []);
    await ctx.close();
  });
}
