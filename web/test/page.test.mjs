// The page itself: one file that needs nothing else, a tab that stays
// alive while the game waits, and sound only after the player's first key,
// with a switch to turn it off. Prints the page's figures.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, copyFileSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  env, examplePageFixture, makeExampleWorld, makePage, pageUrl, requirePrerequisites, screenRows,
  typeLine, waitIdle, waitUntil,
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
  assert.ok(statSync(fx.file).size <= 2 * 1024 * 1024, 'the page of the example world is within 2 MB');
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

test('a second tab of the same world waits until the first is closed, or takes over', async () => {
  const ctx = await fx.browser.createBrowserContext();
  const first = await ctx.newPage();
  await first.goto(pageUrl(fx.file));
  await waitIdle(first);
  const second = await ctx.newPage();
  await second.goto(pageUrl(fx.file));
  await second.waitForSelector('#lock:not([hidden])');
  assert.match(await second.$eval('#lock-text', (e) => e.textContent),
               /This tab waits for “example”: it is open in another tab/, 'who waits for what');
  assert.equal(await second.evaluate(() => window.vellumark.firstOutputMs), null, 'no game runs there');
  await first.close();
  await waitIdle(second);
  assert.equal(await second.$eval('#lock', (e) => e.hidden), true);

  // A tab that is gone for good (here: still open) can be played over.
  const third = await ctx.newPage();
  await third.goto(pageUrl(fx.file));
  await third.waitForSelector('#lock:not([hidden])');
  await third.click('#take-over');
  await waitIdle(third);
  // `second` is behind `third` now: hidden, so it draws no frames.
  await waitUntil(second, () => /now played in another tab/.test(document.getElementById('lock-text').textContent));
  await typeLine(third, 's');
  assert.match((await screenRows(third)).join('\n'), /small hall/);
  await ctx.close();
});

test('two published worlds in one browser play at once and keep their own saves', async () => {
  const folder = makeExampleWorld(join(fx.dir.dir, 'second world'));
  appendFileSync(join(folder, 'Garage.wpd'), 'A\r\n');
  const other = makePage(folder, join(fx.dir.dir, 'second.html'));
  const ctx = await fx.browser.createBrowserContext();
  const a = await ctx.newPage();
  await a.goto(pageUrl(fx.file));
  await waitIdle(a);
  const b = await ctx.newPage();
  await b.goto(pageUrl(other));
  await waitIdle(b);  // not held back by the other world's lock
  await typeLine(a, 's');
  await typeLine(a, 'take bowlingball');
  const hall = (page) => page.evaluate(() => String.fromCharCode(...window.vellumark.files().get('Fronhall.wpd')));
  await b.reload();
  await waitIdle(b);
  assert.match(await hall(b), /BOWLINGBALL/, 'the other world\'s save is untouched');
  assert.doesNotMatch(await hall(a), /BOWLINGBALL/);
  const databases = await a.evaluate(async () => (await indexedDB.databases()).map((d) => d.name).sort());
  assert.equal(databases.length, 2);
  assert.ok(databases.every((name) => /^vellumark-world-[0-9a-f]{16}$/.test(name)), databases.join());
  await ctx.close();
});

test('the title and the text above the screen are the author\'s, shown as text', async () => {
  const about = join(fx.dir.dir, 'about.txt');
  writeFileSync(about, 'Find the way to Seventh Heaven.\n<b>Not bold</b> & <script>window.hacked = 1</script>\n');
  const file = makePage(join(fx.dir.dir, 'example'), join(fx.dir.dir, 'titled.html'),
                        ['--title', 'The Old House', '--about', about]);
  const ctx = await fx.browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.goto(pageUrl(file));
  await waitIdle(page);
  assert.equal(await page.title(), 'The Old House');
  assert.equal(await page.$eval('h1', (e) => e.textContent), 'The Old House');
  assert.equal(await page.$eval('#about', (e) => e.textContent),
               'Find the way to Seventh Heaven.\n<b>Not bold</b> & <script>window.hacked = 1</script>\n');
  assert.equal(await page.$$eval('#about *', (e) => e.length), 0, 'no HTML of it');
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  await ctx.close();
});

// A folder named like the page's own marks, a quote in its name, and the
// end of a script in capitals inside an inlined file: each page still plays.
test('names and texts that look like the page\'s own markup still give a page that plays', async () => {
  const player = join(fx.dir.dir, 'player-with-script-end.html');
  const module = join(fx.dir.dir, 'module.js');
  const built = readFileSync(env.player, 'utf8');
  // The game module as the player inlines it, with a script end in capitals.
  const { dirname } = await import('node:path');
  const moduleSource = join(dirname(env.player), '..', 'web-wasm', 'vellumark-web.js');
  copyFileSync(moduleSource.replace(/\.js$/, '.wasm'), module.replace(/\.js$/, '.wasm'));
  writeFileSync(module, readFileSync(moduleSource, 'utf8') +
                '\n/* </SCRIPT><p id="escaped">broken</p> <!-- <script> */\n' +
                'window.inlined = "</SCRIPT>";\n');
  execFileSync(process.execPath, [join(env.source, 'web', 'tools', 'assemble.mjs'), module, player]);
  assert.notEqual(readFileSync(player, 'utf8'), built);
  const cases = [
    { folder: '@@VELLUMARK_WORLD@@', args: [] },
    { folder: '@@VELLUMARK_TITLE@@ @@VELLUMARK_ABOUT@@', args: [] },
    { folder: 'say "hi"', args: [] },
    { folder: 'script end', args: ['--player', player, '--title', '</SCRIPT> @@VELLUMARK_WORLD@@'] },
  ];
  for (const c of cases) {
    const world = makeExampleWorld(join(fx.dir.dir, 'marks', c.folder));
    const file = makePage(world, join(fx.dir.dir, 'marks', `${c.folder.replace(/[^a-z]/gi, '_')}.html`), c.args);
    const ctx = await fx.browser.createBrowserContext();
    const page = await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(pageUrl(file));
    await waitIdle(page);
    await typeLine(page, 's');
    assert.match((await screenRows(page)).join('\n'), /small hall/, c.folder);
    assert.equal(await page.$('#escaped'), null, c.folder);
    assert.deepEqual(errors, [], c.folder);
    if (c.args.includes('--player')) assert.equal(await page.evaluate(() => window.inlined), '</SCRIPT>');
    await ctx.close();
  }
});
