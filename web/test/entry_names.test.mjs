// The page keeps only names that stay in the world folder, by the same rule
// as the game's disks: both are held to one table of names (the game's side
// in its own tests).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { runInNewContext } from 'node:vm';

const here = dirname(fileURLToPath(import.meta.url));

test('the page\'s name rule follows the table the game is held to', () => {
  const rule = runInNewContext(
    readFileSync(join(here, '..', 'page', 'entry_names.js'), 'utf8') + '\nvellumarkPlainName');
  const table = JSON.parse(readFileSync(join(here, 'entry_names.json'), 'utf8'));
  assert.ok(table.length > 0);
  for (const [name, plain] of table) {
    assert.equal(rule(name), plain, `${JSON.stringify(name)} (${name.length} bytes)`);
  }
});
