// The page itself: one file that needs nothing else, a tab that stays
// alive while the game waits, and sound only after the player's first key,
// with a switch to turn it off. Prints the page's figures.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { test } from 'node:test';

import {
  env, examplePageFixture, pageUrl, requirePrerequisites, typeLine, waitIdle,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

async function newPage() {
  const ctx = await fx.browser.createBrowserContext();
  const page = await ctx.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  return { ctx, page, requests };
}

test('the page loads nothing but itself', async (t) => {
  const { ctx, page, requests } = await newPage();
  await page.goto(pageUrl(fx.file));
  await waitIdle(page);
  assert.deepEqual(requests.filter((u) => !u.startsWith('data:')), [pageUrl(fx.file)]);
  const timing = await page.evaluate(() => ({
    output: window.vellumark.firstOutputMs, prompt: window.vellumark.firstPromptMs,
  }));
  t.diagnostic(`page ${statSync(fx.file).size} bytes; title shown after ${timing.output.toFixed(0)} ms, ` +
               `first prompt after ${timing.prompt.toFixed(0)} ms (the opening tune comes between)`);
  await ctx.close();
});

test('the tab keeps running while the game waits', async () => {
  const { ctx, page } = await newPage();
  await page.goto(pageUrl(fx.file));
  // During the opening tune the game is waiting inside a note; the page
  // still paints frames and answers.
  const during = await page.evaluate(async () => {
    let frames = 0;
    for (let i = 0; i < 10; ++i) {
      await new Promise(requestAnimationFrame);
      ++frames;
    }
    return { frames, prompted: window.vellumark.firstPromptMs !== null };
  });
  assert.deepEqual(during, { frames: 10, prompted: false });
  await waitIdle(page);
  assert.equal(await page.evaluate(() => 6 * 7), 42);
  await ctx.close();
});

test('sound starts with the first key and the switch turns it off', async () => {
  const { ctx, page } = await newPage();
  await page.goto(pageUrl(fx.file));
  await waitIdle(page);
  const sound = () => page.evaluate(() => ({
    state: window.vellumark.audioState(), notes: window.vellumark.notesSounded(),
    label: document.getElementById('sound').textContent,
    pressed: document.getElementById('sound').getAttribute('aria-pressed'),
  }));
  assert.deepEqual(await sound(), { state: 'none', notes: 0, label: 'Sound: on', pressed: 'true' },
                   'the opening tune was silent: no key yet');

  await typeLine(page, 's');  // the front hall plays the flute tune
  const heard = await sound();
  assert.equal(heard.state, 'running');
  assert.ok(heard.notes > 0, 'the tune sounded');

  await page.click('#sound');
  const muted = await sound();
  assert.equal(muted.label, 'Sound: off');
  assert.equal(muted.pressed, 'false');
  await typeLine(page, 'n');
  await typeLine(page, 's');  // the flute tune again, muted
  assert.equal((await sound()).notes, muted.notes);
  await ctx.close();
});

test('a second tab of the same world waits until the first is closed', async () => {
  const ctx = await fx.browser.createBrowserContext();
  const first = await ctx.newPage();
  await first.goto(pageUrl(fx.file));
  await waitIdle(first);
  const second = await ctx.newPage();
  await second.goto(pageUrl(fx.file));
  await second.waitForFunction(() => /open in another tab/.test(document.getElementById('status').textContent));
  assert.equal(await second.evaluate(() => window.vellumark.firstOutputMs), null, 'no game runs there');
  await first.close();
  await waitIdle(second);
  assert.equal(await second.evaluate(() => document.getElementById('status').textContent), '');
  await ctx.close();
});
