// The shipped walkthroughs, typed into a page made from the example world,
// hold there as they hold in the terminal; a coloured room shows in its
// colours.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  env, examplePageFixture, openGame, parseWalkthrough, playWalkthrough, requirePrerequisites,
  screenRows, typeLine,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

const walkthroughs = join(env.source, 'walkthroughs');
for (const name of readdirSync(walkthroughs).filter((n) => n.endsWith('.walk')).sort()) {
  test(`walkthrough ${name} holds in the page`, async () => {
    const walk = parseWalkthrough(readFileSync(join(walkthroughs, name), 'utf8'));
    const { ctx, page, errors } = await openGame(fx.browser, fx.file, { args: walk.args });
    assert.deepEqual(await playWalkthrough(page, walk), []);
    assert.deepEqual(errors, []);
    await ctx.close();
  });
}

// The colour of a cell as the widget paints it.
async function shownColour(page, row, column) {
  return page.evaluate(async (row, column) => {
    // The widget paints on the next frames.
    for (let i = 0; i < 2; ++i) await new Promise(requestAnimationFrame);
    const term = window.vellumark.term;
    const cell = term.buffer.active.getLine(term.buffer.active.baseY + row - 1).getCell(column - 1);
    const span = document.querySelectorAll('.xterm-rows > div')[row - 1]
      .querySelectorAll('span')[0];
    return { palette: cell.isFgPalette() ? cell.getFgColor() : -1, css: getComputedStyle(span).color };
  }, row, column);
}

test('coloured rooms show in the PC palette', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file, { args: '/PEARTH' });
  const rows = await screenRows(page);
  const earth = rows.findIndex((r) => r.startsWith('You fly down through the clouds')) + 1;
  assert.ok(earth > 0, rows.join('\n'));
  // Yellow (PC 14) is ANSI bright yellow, drawn as the PC's #FFFF55.
  assert.deepEqual(await shownColour(page, earth, 1), { palette: 11, css: 'rgb(255, 255, 85)' });
  await typeLine(page, 'n');
  const next = await screenRows(page);
  const driveway = next.findIndex((r) => r.startsWith('You are outside in the bright sunshine')) + 1;
  assert.ok(driveway > 0, next.join('\n'));
  // Green (PC 2), the PC's #00AA00.
  assert.deepEqual(await shownColour(page, driveway, 1), { palette: 2, css: 'rgb(0, 170, 0)' });
  await ctx.close();
});
