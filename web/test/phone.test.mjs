// The page on phones and a big monitor: the 80 columns fit the window with
// no sideways scroll, and a whole walkthrough plays through the on-screen
// keyboard (text as a virtual keyboard sends it) and the row of buttons.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  env, examplePageFixture, pageUrl, parseWalkthrough, playWalkthrough, requirePrerequisites,
  waitIdle,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 ' +
                    '(KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36';
const WINDOWS = [
  { name: 'a 360x740 phone', viewport: { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  { name: 'a 390x844 phone', viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
  { name: 'a 2560 px window', viewport: { width: 2560, height: 1440, deviceScaleFactor: 1 } },
];
const BUTTONS = { n: 'n', s: 's', e: 'e', w: 'w', u: 'u', d: 'd', look: 'look', i: 'i' };

async function open(viewport, args) {
  const ctx = await fx.browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.emulate({ viewport, userAgent: viewport.isMobile ? PHONE_AGENT : '' });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const url = new URL(pageUrl(fx.file));
  if (args) url.search = '?args=' + encodeURIComponent(args);
  await page.goto(url.href);
  await waitIdle(page);
  return { ctx, page, errors };
}

// How the screen sits in the window.
const layout = (page) => page.evaluate(() => {
  const screen = document.querySelector('#screen .xterm-screen').getBoundingClientRect();
  const root = document.documentElement;
  return {
    sideways: root.scrollWidth - root.clientWidth,
    width: root.clientWidth,
    height: window.innerHeight,
    left: screen.left,
    right: screen.right,
    bottom: screen.height,
    columns: window.vellumark.term.cols,
    font: window.vellumark.term.options.fontSize,
    scale: window.devicePixelRatio,
  };
});

// A line as a phone sends it: a tap on a button where one types it, else
// the text through the virtual keyboard (input events, no key codes) and
// its Enter; an empty line is the "key" button.
async function tapLine(page, text) {
  const command = BUTTONS[text.toLowerCase()];
  if (!text) {
    await page.tap('#key');
  } else if (command) {
    await page.tap(`#keys button[data-line="${command}"]`);
  } else {
    await page.tap('#screen');
    // As a phone's keyboard sends text (input events, no key codes), with
    // a slip put right with Backspace.
    await page.keyboard.sendCharacter(text);
    await page.keyboard.sendCharacter('q');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
  }
  await waitIdle(page);
}

for (const { name, viewport } of WINDOWS) {
  test(`on ${name} the screen fits and a walkthrough plays by touch`, async (t) => {
    const walk = parseWalkthrough(readFileSync(join(env.source, 'walkthroughs', 'example-lose.walk'), 'utf8'));
    const { ctx, page, errors } = await open(viewport, walk.args);
    const shown = await layout(page);
    t.diagnostic(`screen ${(shown.right - shown.left).toFixed(0)} of ${shown.width} px wide, ` +
                 `${shown.bottom.toFixed(0)} of ${shown.height} px high, font ${shown.font} px`);
    assert.equal(shown.sideways, 0, `no sideways scroll: ${JSON.stringify(shown)}`);
    assert.equal(shown.columns, 80);
    assert.ok(shown.left >= 0 && shown.right <= shown.width, `all 80 columns in view: ${JSON.stringify(shown)}`);
    // The screen fills the width, or the height where that is smaller.
    assert.ok(shown.right - shown.left >= 0.8 * shown.width || shown.bottom >= 0.75 * shown.height,
              `the screen fills the window: ${JSON.stringify(shown)}`);
    assert.ok(Number.isInteger(Math.round(shown.font * viewport.deviceScaleFactor * 1000) / 1000),
              'the font in whole device pixels');
    assert.deepEqual(await playWalkthrough(page, walk, tapLine), []);
    assert.deepEqual(errors, []);
    await ctx.close();
  });
}

test('turning a phone re-fits the screen, and no width from 320 px scrolls sideways', async () => {
  const { ctx, page } = await open(WINDOWS[1].viewport);
  const upright = await layout(page);
  await page.setViewport({ ...WINDOWS[1].viewport, width: 844, height: 390 });
  await page.waitForFunction((font) => window.vellumark.term.options.fontSize !== font, {}, upright.font);
  const turned = await layout(page);
  assert.equal(turned.sideways, 0);
  assert.ok(turned.right <= turned.width);
  for (const width of [320, 500, 1024, 1920]) {
    await page.setViewport({ width, height: 800 });
    await new Promise((r) => setTimeout(r, 100));
    const at = await layout(page);
    assert.equal(at.sideways, 0, `at ${width} px: ${JSON.stringify(at)}`);
    assert.ok(at.right <= at.width, `at ${width} px: ${JSON.stringify(at)}`);
  }
  await ctx.close();
});
