// The README's picture of the web player: the example world published as a
// page, opened in headless Chromium, the help screen called up.
//
//   node tools/screenshot.mjs BUILD_FOLDER OUT.png
import { join, resolve } from 'node:path';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';

const [build, out] = process.argv.slice(2).map((p) => resolve(p));
if (!build || !out) {
  console.error('usage: node tools/screenshot.mjs BUILD_FOLDER OUT.png');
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
  await h.typeLine(page, 'h');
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
