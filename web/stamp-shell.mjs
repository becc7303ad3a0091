// Writes the built application's file list and version into its service worker:
//   node web/stamp-shell.mjs APP_DIR
// The version is a digest of every file, so any change makes browsers install the
// new copy; the list is what the service worker caches for offline starts.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

const LEFT_OUT = new Set(['sw.js', 'config.json', 'BRIDGE.md']);

function filesUnder(dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...filesUnder(path));
    else out.push(path);
  }
  return out;
}

const app = process.argv[2];
if (!app) {
  console.error('usage: node stamp-shell.mjs APP_DIR');
  process.exit(2);
}
const digest = createHash('sha256');
const files = [];
for (const path of filesUnder(app)) {
  const rel = relative(app, path).split(sep).join('/');
  if (LEFT_OUT.has(rel) || rel.endsWith('.map')) continue;
  files.push(rel);
  digest.update(rel).update('\0').update(readFileSync(path)).update('\0');
}
files.unshift('./');
const swPath = join(app, 'sw.js');
const sw = readFileSync(swPath, 'utf8');
const line = `const SHELL = ${JSON.stringify({ version: digest.digest('hex').slice(0, 16), files })};`;
const SHELL_LINE = /^const SHELL = .*;$/m;
if (!SHELL_LINE.test(sw)) {
  console.error(`stamp-shell: ${swPath} has no "const SHELL = ...;" line`);
  process.exit(1);
}
writeFileSync(swPath, sw.replace(SHELL_LINE, () => line));
console.log(`stamp-shell: ${files.length} files, version ${line.match(/"version":"([^"]+)"/)[1]}`);
