// The text view: the game's transcript as a growing column of lines under
// a live region, a labelled input line, key waits said in words, the
// choice kept per world; and the screen view read by a screen reader.
import assert from 'node:assert/strict';
import { appendFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  env, examplePageFixture, makeExampleWorld, makePage, openGame, parseWalkthrough, playInTerminal,
  requirePrerequisites, waitEnded, waitIdle,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

const textLines = (page) => page.evaluate(
  () => [...document.querySelectorAll('#text-lines div')].map((d) => d.textContent));

async function enterText(page, text) {
  await page.focus('#text-input');
  if (text) await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await waitIdle(page);
}

async function textView(page) {
  await page.click('#view');
  await page.waitForSelector('#text-input', { visible: true });
}

// Every node of what a screen reader gets.
function nodes(tree, out = []) {
  out.push(tree);
  for (const child of tree.children || []) nodes(child, out);
  return out;
}

test('a walkthrough plays in the text view, and its column is the terminal transcript', async () => {
  const walk = parseWalkthrough(readFileSync(join(env.source, 'walkthroughs', 'example-lose.walk'), 'utf8'));
  const { ctx, page, errors } = await openGame(fx.browser, fx.file, { args: walk.args });
  await textView(page);
  const failures = [];
  let pending = [];
  let seen = 0;
  const check = async () => {
    const lines = await textLines(page);
    const partial = await page.$eval('#text-prompt', (e) => e.textContent);
    const shown = [...lines.slice(seen), partial].join('\n');
    for (const step of pending) {
      if (!shown.includes(step.text)) failures.push(`line ${step.line}: "${step.text}" was not shown\n${shown}`);
    }
    pending = [];
    seen = lines.length;
  };
  const typed = [];
  for (const step of walk.steps) {
    if (!step.input) {
      pending.push(step);
      continue;
    }
    await check();
    typed.push(step.text);
    await enterText(page, step.text);
  }
  await waitEnded(page);
  await check();
  assert.deepEqual(failures, []);

  // The terminal game writes the same lines when its output is not a
  // terminal (all but the title line's time).
  const folder = makeExampleWorld(join(fx.dir.dir, 'transcript'));
  const terminal = playInTerminal(folder, typed).out.split('\n');
  const column = await textLines(page);
  const partial = await page.evaluate(() => document.getElementById('text-prompt').textContent);
  if (partial) column.push(partial);
  if (terminal[terminal.length - 1] === '') terminal.pop();
  assert.equal(column.length, terminal.length);
  assert.deepEqual(column.slice(1), terminal.slice(1));
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a screen reader gets the lines, a labelled input, each new line once, and "Press a key"', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file);
  await textView(page);
  const tree = async () => nodes(await page.accessibility.snapshot({ interestingOnly: false }));
  const first = await tree();
  assert.ok(first.some((n) => n.name && n.name.includes('You are in a large carpeted room')),
            'the game\'s lines are read');
  const input = first.find((n) => n.role === 'textbox');
  assert.equal(input && input.name, 'Command');
  const log = first.find((n) => n.role === 'log');
  assert.ok(log, 'the column is a log');
  assert.equal(await page.$eval('#text-lines', (e) => e.getAttribute('aria-live')), 'polite');

  // A new line is added to the live region as a line of its own, once.
  const before = (await textLines(page)).length;
  await enterText(page, 's');
  const added = (await textLines(page)).slice(before);
  assert.equal(added.filter((l) => l === 'You are in a small hall with doors to the north, south and east.').length, 1);
  assert.ok(added.some((l) => l.endsWith('?: s')), 'the command after its prompt');

  await enterText(page, 'i');  // "You are holding" waits for a key
  assert.equal(await page.$eval('#text-wait', (e) => e.textContent), 'Press a key');
  assert.equal((await tree()).find((n) => n.role === 'textbox').name, 'Press a key');
  await page.focus('#text-input');
  await page.keyboard.press('x');  // one key answers, no Enter needed
  await waitIdle(page);
  assert.equal(await page.$eval('#text-wait', (e) => e.textContent), '');
  await ctx.close();
});

test('the view chosen is kept for that world only', async () => {
  const ctx = await fx.browser.createBrowserContext();
  const { page } = await openGame(fx.browser, fx.file, { context: ctx });
  await textView(page);
  await page.reload();
  await waitIdle(page);
  assert.equal(await page.$eval('#text-view', (e) => e.hidden), false, 'the text view again');
  await page.close();

  // Another world (one file changed) opens in the screen view.
  const folder = makeExampleWorld(join(fx.dir.dir, 'other'));
  appendFileSync(join(folder, 'Garage.wpd'), 'A\r\n');
  const other = makePage(folder, join(fx.dir.dir, 'other.html'));
  const { page: second } = await openGame(fx.browser, other, { context: ctx });
  assert.equal(await second.$eval('#text-view', (e) => e.hidden), true);
  await ctx.close();
});

test('in the screen view a screen reader gets the game region, the lines, and each state once', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file);
  const snapshot = async () => nodes(await page.accessibility.snapshot({ interestingOnly: false }));
  const region = (await snapshot()).find((n) => n.name === 'Game screen');
  assert.ok(region && region.role === 'region', 'the game region has a role and a label');
  await page.click('#reader');
  await waitIdle(page);
  await page.waitForFunction(() => document.querySelector('.xterm-accessibility-tree')?.textContent
    .includes('You are in a large carpeted room'));
  const read = await snapshot();
  assert.ok(read.some((n) => n.name && n.name.includes('You are in a large carpeted room')));
  const sound = () => snapshot().then((all) => all.find((n) => n.role === 'button' && n.name === 'Sound'));
  assert.equal((await sound()).pressed, true);
  await page.click('#sound');
  assert.equal((await sound()).pressed, false, 'the name stays, the pressed state says it');
  const reader = read.find((n) => n.role === 'button' && n.name === 'Screen reader');
  assert.equal(reader.pressed, true);
  await ctx.close();
});
