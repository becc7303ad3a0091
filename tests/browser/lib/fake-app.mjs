// The page with the stand-in core, for tests of the page by itself: the shell as
// web/install-shell.sh installs it, the fake core as zenvor.js, the layouts beside.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

export function makeFakeApp() {
  const app = join(mkdtempSync(join(tmpdir(), 'zenvor-fake-app-')), 'app');
  cpSync(join(ROOT, 'tests/browser/fake-core/zenvor.js'), join(app, 'zenvor.js'), { recursive: true });
  // The smallest WebAssembly module there is: its magic number and version.
  writeFileSync(join(app, 'zenvor.wasm'), Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]));
  cpSync(join(ROOT, 'assets/scenes'), join(app, 'assets/scenes'), { recursive: true });
  execFileSync(join(ROOT, 'web/install-shell.sh'), [app], { stdio: 'ignore' });
  return app;
}
