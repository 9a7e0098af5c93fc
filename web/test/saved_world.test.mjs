// The world lives in the browser: a reload goes on where the player stopped,
// the download plays in the terminal game, and starting over brings back the
// published world.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  examplePageFixture, openGame, playInTerminal, requirePrerequisites, screenRows, typeLine,
  waitEnded, waitForFile, waitIdle,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

const screenText = async (page) => (await screenRows(page)).join('\n');

test('a reload goes on where the player stopped, with what they dropped', async () => {
  const { ctx, page, errors } = await openGame(fx.browser, fx.file);
  await typeLine(page, 's');                 // the front hall, where the bowling ball lies
  await typeLine(page, 'take bowlingball');
  await typeLine(page, 'n');                 // Start
  await typeLine(page, 'drop');
  await typeLine(page, 's');                 // back in the hall, then the page is reloaded
  assert.match(await screenText(page), /You are in a small hall/);

  await page.reload();
  await waitIdle(page);
  assert.match(await screenText(page), /You are in a small hall/, 'the run starts where it stopped');
  await typeLine(page, 'look');
  assert.doesNotMatch(await screenText(page), /BOWLINGBALL/, 'the ball is no longer in the hall');
  await typeLine(page, '');
  await typeLine(page, 'n');
  await typeLine(page, 'look');
  assert.match(await screenText(page), /BOWLINGBALL/, 'the ball lies where it was dropped');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('the downloaded world plays in the terminal game', async () => {
  const downloads = join(fx.dir.dir, 'downloads');
  mkdirSync(downloads);
  const { ctx, page } = await openGame(fx.browser, fx.file, { downloadPath: downloads });
  await typeLine(page, 's');
  await typeLine(page, 'take bowlingball');
  await typeLine(page, 'e');                 // the walk-in closet
  await typeLine(page, 'drop');
  await typeLine(page, 'q');
  await waitEnded(page);
  await page.click('#download');
  const tar = join(downloads, 'example.tar');
  await waitForFile(tar);

  const unpacked = join(fx.dir.dir, 'unpacked');
  mkdirSync(unpacked);
  execFileSync('tar', ['-xf', tar, '-C', unpacked]);
  assert.deepEqual(readdirSync(unpacked), ['example'], 'everything in one folder');
  const names = readdirSync(join(unpacked, 'example')).sort();
  const inPage = await page.evaluate(() => [...window.vellumark.files().keys()].sort());
  assert.deepEqual(names, inPage);
  assert.equal(names.length, 34);

  const played = playInTerminal(join(unpacked, 'example'), ['look', '', 'q']);
  assert.equal(played.status, 0, played.out);
  assert.match(played.out, /You are in a walk-in closet/, 'the terminal starts where the page quit');
  assert.match(played.out, /BOWLINGBALL/, 'with the ball dropped there');
  await ctx.close();
});

test('start over asks first, then brings back the published world', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file);
  await typeLine(page, 's');
  await typeLine(page, 'take bowlingball');
  await typeLine(page, 'n');
  await typeLine(page, 'drop');

  // Keep playing: nothing is lost.
  await page.click('#restart');
  await page.waitForSelector('#confirm-restart[open]');
  await page.click('#confirm-restart button[value="cancel"]');
  await typeLine(page, 'look');
  assert.match(await screenText(page), /BOWLINGBALL/);
  await typeLine(page, '');

  await page.click('#restart');
  await page.waitForSelector('#confirm-restart[open]');
  await Promise.all([page.waitForNavigation(), page.click('#confirm-restart-yes')]);
  await waitIdle(page);
  await typeLine(page, 'look');
  assert.doesNotMatch(await screenText(page), /BOWLINGBALL/, 'Start holds no ball again');
  await typeLine(page, '');
  await typeLine(page, 's');
  await typeLine(page, 'look');
  assert.match(await screenText(page), /BOWLINGBALL/, 'the ball is back in the hall');
  await ctx.close();
});
