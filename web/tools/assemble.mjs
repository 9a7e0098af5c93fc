// Puts the player page together: the template with the terminal widget, the
// styles, the game module and the page script inlined, so that one file
// holds everything but the world, which `vellumark-world web` fills in.
// The game's WebAssembly and the widget's script go in gzipped; the browser
// unpacks them.
//
//   node tools/assemble.mjs MODULE.js OUT.html     (MODULE.wasm beside MODULE.js)
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { constants, gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const [modulePath, outPath] = process.argv.slice(2);
if (!modulePath || !outPath || !modulePath.endsWith('.js')) {
  console.error('usage: node tools/assemble.mjs MODULE.js OUT.html');
  process.exit(2);
}

const read = (path) => readFileSync(path, 'utf8');
const packageRoot = (name) => dirname(require.resolve(`${name}/package.json`));

// Inside a script element the text "</script" (in any letter case) would
// end it early, and "<!--" followed by "<script" would make the real end
// tag no end at all; "\x3C" is the same "<" in a JavaScript string, regular
// expression or template, and nothing at all in a comment.
const script = (text) => text.replace(/<(?=\/script|!--|script)/gi, '\\x3C');
const style = (text) => text.replace(/<\/(style)/gi, '<\\/$1');

// A package's ES module build (a third smaller than its UMD build) as a
// classic script: one variable `name` for what the module exports as `name`.
// It must import nothing and export just that one name at its end.
function moduleAsScript(pkg, file, name) {
  const root = packageRoot(pkg);
  const version = JSON.parse(read(join(root, 'package.json'))).version;
  const license = read(join(root, 'LICENSE')).trim().replace(/\*\//g, '* /');
  const code = read(join(root, 'lib', file)).replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
  const exported = [...code.matchAll(/export\s*\{([^}]*)\}\s*;?/g)];
  const binding = exported.length === 1 &&
      exported[0][1].trim().match(new RegExp(`^([\\w$]+)\\s+as\\s+${name}$`));
  if (!binding || /(^|[;}\s])import\s*[{*"'(\w]/.test(code) || code.includes('import.meta')) {
    throw new Error(`${pkg}/lib/${file} is not one module that exports only ${name}`);
  }
  const body = code.slice(0, exported[0].index) + code.slice(exported[0].index + exported[0][0].length);
  return `/* ${pkg} ${version}\n${license}\n*/\n` +
         `var ${name} = (function () {\n'use strict';\n${body}\nreturn ${binding[1]};\n})();\n`;
}

// The codes a wait of the page ends with besides a byte, as the game
// defines them: the page's script gets them from the game's own headers.
function pageCodes() {
  const source = join(here, '..', '..', 'src');
  const values = new Map();
  for (const header of ['screen/key_decoder.h', 'web/page_host.h']) {
    const text = read(join(source, header));
    for (const [, name, value] of text.matchAll(/constexpr int (k\w+) = (-?\d+);/g)) {
      values.set(name, Number(value));
    }
    for (const [, name, other] of text.matchAll(/constexpr int (k\w+) = vellumark::(k\w+);/g)) {
      values.set(name, values.get(other));
    }
  }
  const codes = {};
  for (const name of ['kNoByte', 'kStopped', 'kHidden', 'kShown', 'kWantEnded']) {
    if (!Number.isInteger(values.get(name))) throw new Error(`the game's headers do not define ${name}`);
    codes[name] = values.get(name);
  }
  return `const vellumarkPageCodes = Object.freeze(${JSON.stringify(codes)});\n`;
}

// Base64 of the gzip of `bytes`, for the browser's DecompressionStream.
const packed = (bytes) => gzipSync(bytes, { level: constants.Z_BEST_COMPRESSION }).toString('base64');
const wasm = readFileSync(modulePath.replace(/\.js$/, '.wasm'));
// The terminal widget and its WebGL renderer, one script that unpack.js
// runs once unpacked. Their licences stay in the page as plain text.
const widgetParts = [['@xterm/xterm', 'xterm.mjs', 'Terminal'],
                     ['@xterm/addon-webgl', 'addon-webgl.mjs', 'WebglAddon']];
const widget = widgetParts.map((part) => moduleAsScript(...part)).join('\n');
const licences = widgetParts.map(([pkg]) => {
  const root = packageRoot(pkg);
  const version = JSON.parse(read(join(root, 'package.json'))).version;
  return `/* ${pkg} ${version} (in vellumarkWidgetCode)\n` +
         `${read(join(root, 'LICENSE')).trim().replace(/\*\//g, '* /')}\n*/\n`;
}).join('');

const xtermRoot = packageRoot('@xterm/xterm');
const parts = {
  '@@XTERM_CSS@@': style(read(join(xtermRoot, 'css', 'xterm.css'))),
  '@@PLAYER_CSS@@': style(read(join(here, '..', 'page', 'player.css'))),
  '@@MODULE_JS@@': script(licences + `var vellumarkWidgetCode = "${packed(Buffer.from(widget))}";\n` +
                          'var vellumarkWidget;\n' +
                          `var vellumarkCode = "${packed(wasm)}";\n` + read(modulePath) + '\n' +
                          read(join(here, '..', 'page', 'unpack.js'))),
  '@@PLAYER_JS@@': script(pageCodes() + read(join(here, '..', 'page', 'entry_names.js')) + '\n' +
                          read(join(here, '..', 'page', 'player.js'))),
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
