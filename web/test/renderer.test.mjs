// Which of the widget's renderers draws the screen: WebGL where a graphics
// processor draws it, the rows of elements where WebGL is drawn in
// software, and the rows again, showing the same screen, once the WebGL
// context is lost; the game goes on in each.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  CHROMIUM, CHROMIUM_ARGS, launchWith, makeExampleWorld, makePage, openGame, requirePrerequisites, scratch,
  screenRows, typeLine, waitUntil,
} from './harness.mjs';

const puppeteer = await requirePrerequisites();
const dir = scratch();
let browser;
let file;

before(async () => {
  file = makePage(makeExampleWorld(join(dir.dir, 'example')), join(dir.dir, 'example.html'));
  // WebGL in software (SwiftShader), as on a machine without a graphics processor.
  browser = await launchWith(puppeteer, {
    executablePath: CHROMIUM, headless: true,
    args: [...CHROMIUM_ARGS.filter((a) => a !== '--disable-gpu'), '--use-angle=swiftshader',
           '--enable-unsafe-swiftshader'],
  });
});
after(async () => {
  await browser?.close();
  dir.remove();
});

// What the renderer's name says is all a page can tell of a graphics
// processor; hidden, the page takes the software one for a real one.
function hideRendererName() {
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    const getExtension = type.prototype.getExtension;
    type.prototype.getExtension = function (name, ...rest) {
      return name === 'WEBGL_debug_renderer_info' ? null : getExtension.call(this, name, ...rest);
    };
  }
}

// How the screen is drawn now, and the text of its rows of elements, once
// the widget has drawn what the game wrote (at an animation frame).
const drawing = (page) => page.evaluate(async () => {
  for (let i = 0; i < 2; ++i) await new Promise(requestAnimationFrame);
  const webgl = [...document.querySelectorAll('#screen canvas')].some((c) => c.getContext('webgl2'));
  const rows = [...document.querySelectorAll('.xterm-rows > div')].map((r) => r.textContent.trimEnd());
  return { webgl, rows, chosen: window.vellumark.renderer() };
});

test('where WebGL is drawn in software, the screen is drawn as rows of elements', async () => {
  const { ctx, page, errors } = await openGame(browser, file, { args: '/PDRIVEWAY' });
  assert.equal(await page.evaluate(() => !!document.createElement('canvas').getContext('webgl2')), true,
               'the browser has WebGL');
  await typeLine(page, 'n');
  const drawn = await drawing(page);
  assert.deepEqual([drawn.webgl, drawn.chosen], [false, 'dom']);
  assert.ok(drawn.rows.some((r) => r.startsWith('You are in a dusty garage')), drawn.rows.join('\n'));
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('with a graphics processor WebGL draws, and a lost context gives the rows back', async () => {
  const { ctx, page, errors } = await openGame(browser, file, { args: '/PDRIVEWAY', first: hideRendererName });
  await typeLine(page, 'n');
  const drawn = await drawing(page);
  assert.deepEqual([drawn.webgl, drawn.chosen], [true, 'webgl'], 'drawn with WebGL');
  assert.deepEqual(drawn.rows, [], 'no rows of elements');
  assert.ok((await screenRows(page)).some((r) => r.startsWith('You are in a dusty garage')));

  // The browser takes the context away for good (as after a GPU reset).
  await page.evaluate(() => {
    for (const canvas of document.querySelectorAll('#screen canvas')) {
      const gl = canvas.getContext('webgl2');
      if (gl) gl.getExtension('WEBGL_lose_context').loseContext();
    }
  });
  await waitUntil(page, () => document.querySelectorAll('.xterm-rows > div').length === 25);
  const after = await drawing(page);
  assert.deepEqual([after.webgl, after.chosen], [false, 'dom']);
  assert.ok(after.rows.some((r) => r.startsWith('You are in a dusty garage')), after.rows.join('\n'));
  await typeLine(page, 's');
  const moved = await drawing(page);
  assert.ok(moved.rows.some((r) => r.startsWith('You are outside in the bright sunshine')),
            moved.rows.join('\n'));
  assert.deepEqual(errors, []);
  await ctx.close();
});
