// The README's pictures of the web player: the example world published as a
// page, opened in headless Chromium: the help screen called up (screen), the
// page on a phone held upright (phone), or the text view a few commands in
// (text).
//
//   node tools/screenshot.mjs BUILD_FOLDER OUT.png [screen|phone|text]
import { join, resolve } from 'node:path';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';

const [build, out] = process.argv.slice(2, 4).map((p) => resolve(p));
const view = process.argv[4] || 'screen';
if (!build || !out || !['screen', 'phone', 'text'].includes(view)) {
  console.error('usage: node tools/screenshot.mjs BUILD_FOLDER OUT.png [screen|phone|text]');
  process.exit(2);
}
process.env.VELLUMARK_PLAYER = join(build, 'web', 'vellumark-player.html');
process.env.VELLUMARK_BINARY = join(build, 'vellumark');
process.env.VELLUMARK_WORLD_BINARY = join(build, 'vellumark-world');
process.env.VELLUMARK_SOURCE_DIR = resolve(build, '..');
const h = await import('../test/harness.mjs');

const puppeteer = await h.requirePrerequisites();
const dir = mkdtempSync(join(tmpdir(), 'vellumark-shot-'));
try {
  const file = h.makePage(h.makeExampleWorld(join(dir, 'example')), join(dir, 'example.html'));
  const browser = await h.launch(puppeteer);
  const { page } = await h.openGame(browser, file);
  if (view === 'phone') {
    await page.emulate({
      viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
    });
    await h.waitIdle(page);
    await h.typeLine(page, 's');
  } else if (view === 'text') {
    await page.setViewport({ width: 720, height: 900 });
    await page.click('#view');
    for (const line of ['s', 's', 'take newspaper']) {
      await page.focus('#text-input');
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
      await h.waitIdle(page);
    }
  } else {
    await h.typeLine(page, 'h');
  }
  await page.evaluate(async () => {
    document.activeElement.blur();  // no focus ring, a steady cursor
    for (let i = 0; i < 3; ++i) await new Promise(requestAnimationFrame);
  });
  const box = await page.$('main');
  await box.screenshot({ path: out });
  await browser.close();
} finally {
  rmSync(dir, { recursive: true, force: true });
}
