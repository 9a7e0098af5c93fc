// What a turn costs the page in drawing: the game's output of a line typed
// at once reaches the widget as one write, each row of the screen is drawn
// once however often the screen scrolls, and a selection is still drawn
// and taken away.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { examplePageFixture, openGame, requirePrerequisites, screenRows, waitIdle, waitUntil } from './harness.mjs';

const puppeteer = await requirePrerequisites();
const fx = examplePageFixture(puppeteer);

// Counts, from now on, the widget's writes and each row's redrawings
// (a row is drawn by replacing its children).
function countDrawing() {
  const term = window.vellumark.term;
  const counts = { writes: 0, rows: [] };
  const write = term.write.bind(term);
  term.write = (data, then) => {
    ++counts.writes;
    return write(data, then);
  };
  const rows = [...document.querySelectorAll('.xterm-rows > div')];
  counts.rows = rows.map(() => 0);
  const observer = new MutationObserver((records) => {
    for (const record of records) ++counts.rows[rows.indexOf(record.target)];
  });
  for (const row of rows) observer.observe(row, { childList: true });
  window.drawing = { counts, observer };
}

// Types `line` at once, as a paste or the page's buttons do, and returns
// the counts once the game waits again and the screen is drawn.
async function turn(page, line) {
  await page.evaluate((text) => {
    window.drawing.counts.writes = 0;
    window.drawing.counts.rows.fill(0);
    window.vellumark.term.input(text + '\r', true);
  }, line);
  await waitIdle(page);
  return page.evaluate(async () => {
    for (let i = 0; i < 3; ++i) await new Promise(requestAnimationFrame);
    await new Promise((resolve) => setTimeout(resolve, 0));  // mutation records delivered
    const { writes, rows } = window.drawing.counts;
    return { writes, drawnMost: Math.max(...rows), drawn: rows.filter((n) => n > 0).length };
  });
}

test('a line typed at once is one write, and each row is drawn once a turn', async () => {
  const { ctx, page, errors } = await openGame(fx.browser, fx.file, { args: '/PDRIVEWAY' });
  await page.evaluate(countDrawing);
  // Into the garage and back: each move clears the screen into the
  // scrollback, scrolling it; a look in the same room scrolls it too.
  for (const [line, shown] of [['n', 'You are in a dusty garage'], ['s', 'You are outside'],
    ['look', 'You are outside'], ['', 'You are outside']]) {
    const drawn = await turn(page, line);
    assert.ok((await screenRows(page)).some((r) => r.startsWith(shown)), `"${line}" shows ${shown}`);
    assert.equal(drawn.writes, 1, `"${line}": the whole turn in one write`);
    assert.ok(drawn.drawn > 0, `"${line}": the screen is drawn`);
    assert.equal(drawn.drawnMost, 1, `"${line}": no row drawn twice`);
  }
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a selection is drawn, moves with a scrolling turn, and is taken away', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file, { args: '/PDRIVEWAY' });
  // The row of the screen the highlight is drawn on (null: none drawn), and
  // the row the selected text stands on now.
  const shown = () => page.evaluate(async () => {
    for (let i = 0; i < 2; ++i) await new Promise(requestAnimationFrame);
    const term = window.vellumark.term;
    const selected = term.getSelectionPosition();
    const highlight = document.querySelector('.xterm-selection div');
    const rows = document.querySelector('.xterm-rows');
    const height = rows.firstElementChild.getBoundingClientRect().height;
    return {
      drawn: highlight ? Math.round((highlight.getBoundingClientRect().top - rows.getBoundingClientRect().top) / height) : null,
      text: selected ? selected.start.y - term.buffer.active.viewportY : null,
      scrolled: term.buffer.active.baseY,
    };
  });
  assert.deepEqual(await shown(), { drawn: null, text: null, scrolled: (await shown()).scrolled });
  const row = (await screenRows(page)).findIndex((r) => r.startsWith('You are outside in t'));
  assert.ok(row >= 0);
  const select = () => page.evaluate((at) => {
    const term = window.vellumark.term;
    term.select(0, term.buffer.active.baseY + at, 20);
  }, row);
  await select();
  const before = await shown();
  assert.deepEqual([before.drawn, before.text], [row, row], 'drawn where the text is');

  // A turn that scrolls the screen (a move puts the screen it clears into
  // the scrollback): the selection's highlight moves up with it.
  await page.evaluate(() => window.vellumark.term.input('n\r', false));
  await waitIdle(page);
  const after = await shown();
  assert.ok(after.scrolled > before.scrolled, 'the turn scrolled');
  assert.equal(after.text, row - (after.scrolled - before.scrolled));
  assert.equal(after.drawn, after.text >= 0 ? after.text : null, 'drawn where the text went');

  await select();
  assert.equal((await shown()).drawn, row);
  await page.evaluate(() => window.vellumark.term.clearSelection());
  assert.equal((await shown()).drawn, null, 'taken away');
  await ctx.close();
});

// Each row of elements as the widget shows it now: its markup.
const rowsMarkup = (page) => page.evaluate(async () => {
  for (let i = 0; i < 2; ++i) await new Promise(requestAnimationFrame);
  return [...document.querySelectorAll('.xterm-rows > div')].map((row) => row.innerHTML);
});
// The same rows drawn afresh: the widget is given a new renderer of rows,
// which draws every row from nothing.
async function rowsDrawnAfresh(page) {
  await page.evaluate(() => {
    const core = window.vellumark.term._core;
    core._renderService.setRenderer(core._createRenderer());
  });
  return rowsMarkup(page);
}

test('the rows show what rows drawn afresh show, turn after turn, scrolled back and selected', async () => {
  const { ctx, page, errors } = await openGame(fx.browser, fx.file, { args: '/PDRIVEWAY' });
  const steps = [
    ['n'], ['s'], ['look'], [''], ['i'], ['n'], ['look'], ['s'],
    // Back through the screens the game cleared, and down again.
    [null, (term) => term.scrollLines(-7)], [null, (term) => term.scrollLines(-30)],
    [null, (term) => term.scrollLines(12)], [null, (term) => term.scrollToBottom()],
    // A selection is drawn into the rows, and taken away.
    [null, (term) => term.select(3, term.buffer.active.baseY + 7, 30)],
    [null, (term) => term.clearSelection()],
    ['n'], ['xyzzy'], ['s'],
  ];
  for (const [line, act] of steps) {
    if (line !== null) {
      await page.evaluate((text) => window.vellumark.term.input(text + '\r', true), line);
      await waitIdle(page);
    } else {
      await page.evaluate(`(${act})(window.vellumark.term)`);
    }
    const step = line !== null ? `"${line}"` : String(act);
    const shown = await rowsMarkup(page);
    assert.deepEqual(shown, await rowsDrawnAfresh(page), `after ${step}`);
    assert.ok(shown.some((row) => row.length > 0), `after ${step}: something is drawn`);
  }
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a row the turn left as it was keeps its elements, and earlier screens are in the scrollback', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file, { args: '/PDRIVEWAY' });
  const turn = async (line) => {
    await page.evaluate((text) => window.vellumark.term.input(text + '\r', true), line);
    await waitIdle(page);
    await rowsMarkup(page);
  };
  // A look, and the key it waits for: the room again.
  await turn('look');
  await turn('');
  // Marks each row's first element; a row drawn again has new ones.
  const mark = () => page.evaluate(() => {
    for (const row of document.querySelectorAll('.xterm-rows > div')) {
      if (row.firstElementChild) row.firstElementChild.dataset.before = '1';
    }
  });
  const kept = () => page.evaluate(() => [...document.querySelectorAll('.xterm-rows > div')]
    .map((row) => ({ text: row.textContent.trimEnd(), kept: !!row.querySelector('[data-before]') })));
  await mark();
  await turn('look');
  const rows = await kept();
  const room = rows.filter((row) => row.text.startsWith('You are outside in the bright sunshine.'));
  assert.equal(room.length, 1);
  assert.equal(room[0].kept, true, 'the room text is not drawn again');
  assert.ok(rows.some((row) => !row.kept), 'the rows that changed are drawn');

  // The key, and into the garage: the screen the move cleared went into
  // the scrollback, and shows there when scrolled back to.
  await turn('');
  await turn('n');
  assert.ok((await kept()).some((row) => row.text.startsWith('You are in a dusty garage')));
  const at = await page.evaluate(() => {
    const buffer = window.vellumark.term.buffer.active;
    for (let y = buffer.baseY - 1; y >= 0; --y) {
      if (buffer.getLine(y).translateToString(true).startsWith('You are outside in the bright')) return y;
    }
    return -1;
  });
  assert.ok(at >= 0, 'the driveway is in the scrollback');
  await page.evaluate((line) => window.vellumark.term.scrollToLine(line), at);
  await rowsMarkup(page);
  assert.equal((await kept())[0].text, 'You are outside in the bright sunshine.', 'shown scrolled back');
  await ctx.close();
});

test('after a turn the scroll bar stands where the screen is, and the wheel scrolls back', async () => {
  const { ctx, page } = await openGame(fx.browser, fx.file, { args: '/PDRIVEWAY' });
  // Where the bar says the screen is, in lines, and where it is.
  const bar = () => page.evaluate(async () => {
    for (let i = 0; i < 2; ++i) await new Promise(requestAnimationFrame);
    const term = window.vellumark.term;
    const scrollable = term._core._viewport._scrollableElement;
    const cell = term._core._renderService.dimensions.css.cell.height;
    const buffer = term.buffer.active;
    return {
      bar: Math.round(scrollable.getScrollPosition().scrollTop / cell),
      lines: Math.round(scrollable.getScrollDimensions().scrollHeight / cell),
      shown: buffer.viewportY, all: buffer.length, bottom: buffer.baseY,
    };
  });
  for (const line of ['n', 's', 'look', '']) {
    await page.evaluate((text) => window.vellumark.term.input(text + '\r', true), line);
    await waitIdle(page);
    const at = await bar();
    assert.deepEqual([at.bar, at.lines], [at.shown, at.all], `after "${line}"`);
    assert.equal(at.shown, at.bottom, `after "${line}": the screen shows`);
  }
  const box = await (await page.$('.xterm-screen')).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel({ deltaY: -400 });
  await waitUntil(page, () => window.vellumark.term.buffer.active.viewportY < window.vellumark.term.buffer.active.baseY);
  const back = await bar();
  assert.equal(back.bar, back.shown, 'the bar follows the wheel');
  const rows = await page.evaluate(async () => {
    for (let i = 0; i < 2; ++i) await new Promise(requestAnimationFrame);
    const buffer = window.vellumark.term.buffer.active;
    return [...document.querySelectorAll('.xterm-rows > div')].map((row, y) => [
      row.textContent.replace(/\s+$/, ''), buffer.getLine(buffer.viewportY + y).translateToString(true)]);
  });
  for (const [shown, held] of rows) assert.equal(shown, held.replace(/\s+$/, ''));
  await ctx.close();
});
