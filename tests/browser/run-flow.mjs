// The browser flow runner: one flow file (docs/flows.md) run in a headless Chromium
// against the browser application.
//   node tests/browser/run-flow.mjs --app URL [--shots DIR] [--log FILE]
//        [--camera FILE.y4m] [--secret-vars NAME,NAME] FLOW_FILE
// --app: the application's address (index.html's folder); the runner adds ?test=1.
// --camera: what Chromium's fake camera plays until a flow's camera step says otherwise.
// --secret-vars: environment variables holding passwords that must never be stored in
//   clear (localStorage, IndexedDB); checked once the flow held.
// ZENVOR_BROWSER_SLOWDOWN=N: the page's CPU N times slower (a loaded machine).
// Exit 0 when every step held, 1 with the failing step and a screenshot, 2 when a
// line is no step (before the browser starts).
import { appendFileSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { launch } from './lib/browser.mjs';
import { FlowRunner } from './flow/runner.mjs';
import { FlowSyntaxError, readFlow } from './flow/script.mjs';

function parseArgs(argv) {
  const o = { shots: '.', log: null, camera: null, secretVars: [], flow: null, app: null };
  for (let i = 0; i < argv.length; i += 1) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new FlowSyntaxError(`${a} needs a value`);
      i += 1;
      return argv[i];
    };
    if (a === '--app') o.app = value();
    else if (a === '--shots') o.shots = value();
    else if (a === '--log') o.log = value();
    else if (a === '--camera') o.camera = value();
    else if (a === '--secret-vars') o.secretVars = value().split(',').filter(Boolean);
    else if (a.startsWith('--')) throw new FlowSyntaxError(`unknown option ${a}`);
    else o.flow = a;
  }
  if (!o.app || !o.flow) throw new FlowSyntaxError('usage: run-flow.mjs --app URL [--shots DIR] [--log FILE] [--camera FILE.y4m] [--secret-vars NAMES] FLOW');
  return o;
}

async function main() {
  let o;
  let steps;
  try {
    o = parseArgs(process.argv.slice(2));
    steps = readFlow(o.flow);
  } catch (e) {
    console.error(e instanceof FlowSyntaxError ? e.message : String(e));
    return 2;
  }
  const name = basename(o.flow, '.flow');
  if (o.log) writeFileSync(o.log, '');
  const log = (line) => { if (o.log) appendFileSync(o.log, `${line}\n`); };
  const work = mkdtempSync(join(tmpdir(), 'zenvor-browser-flow-'));
  const link = join(work, 'camera.y4m');
  const flags = ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    `--use-file-for-fake-video-capture=${link}`, '--autoplay-policy=no-user-gesture-required'];
  if (o.camera) symlinkSync(o.camera, link);
  else flags.splice(2, 1);  // Chromium's own moving test picture
  const browser = await launch(flags);
  let code = 1;
  try {
    const url = new URL(o.app);
    url.searchParams.set('test', '1');
    const slowdown = Number(process.env.ZENVOR_BROWSER_SLOWDOWN || 1);
    const runner = new FlowRunner({ browser, appUrl: url.href, shots: o.shots, name, log, fakeCameraLink: o.camera ? link : null, slowdown });
    const result = await runner.run(steps);
    if (result.ok) {
      const found = await runner.secretsInClear(o.secretVars.map((v) => process.env[v]));
      if (found.length > 0) {
        console.error(`flow ${name}: held, but the page keeps a secret in clear:\n  ${found.join('\n  ')}`);
      } else {
        console.error(result.message);
        code = 0;
      }
    } else {
      console.error(result.message);
    }
  } catch (e) {
    console.error(`flow ${name}: the browser run broke off: ${e && e.stack ? e.stack : e}`);
  } finally {
    await browser.close().catch(() => {});
    rmSync(work, { recursive: true, force: true });
  }
  return code;
}

process.exitCode = await main();
