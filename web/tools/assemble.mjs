// Puts the player page together: the template with the terminal widget, the
// styles, the game module and the page script inlined, so that one file
// holds everything but the world, which `vellumark-world web` fills in.
//
//   node tools/assemble.mjs MODULE.js OUT.html
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const [modulePath, outPath] = process.argv.slice(2);
if (!modulePath || !outPath) {
  console.error('usage: node tools/assemble.mjs MODULE.js OUT.html');
  process.exit(2);
}

const read = (path) => readFileSync(path, 'utf8');
const xtermRoot = dirname(dirname(require.resolve('@xterm/xterm')));
const xtermVersion = JSON.parse(read(join(xtermRoot, 'package.json'))).version;
const license = read(join(xtermRoot, 'LICENSE')).trim().replace(/\*\//g, '* /');

// Inside a script element the text "</script" would end it early; "<\/" is
// the same text to JavaScript.
const script = (text) => text.replace(/<\/(script)/gi, '<\\/$1');
const style = (text) => text.replace(/<\/(style)/gi, '<\\/$1');

const parts = {
  '@@XTERM_CSS@@': style(read(join(xtermRoot, 'css', 'xterm.css'))),
  '@@PLAYER_CSS@@': style(read(join(here, '..', 'page', 'player.css'))),
  '@@XTERM_JS@@': script(`/* xterm.js ${xtermVersion}\n${license}\n*/\n` +
                         read(join(xtermRoot, 'lib', 'xterm.js'))),
  '@@MODULE_JS@@': script(read(modulePath)),
  '@@PLAYER_JS@@': script(read(join(here, '..', 'page', 'player.js'))),
};

let page = read(join(here, '..', 'page', 'player.html'));
for (const [mark, text] of Object.entries(parts)) {
  const at = page.indexOf(mark);
  if (at < 0 || page.indexOf(mark, at + 1) >= 0) throw new Error(`${mark} must appear once`);
  // A function, so that "$" in the inlined text is taken as it is.
  page = page.replace(mark, () => text);
}
for (const mark of ['@@VELLUMARK_WORLD@@', '@@VELLUMARK_TITLE@@']) {
  if (!page.includes(mark)) throw new Error(`${mark} is missing`);
}
writeFileSync(outPath, page);
