// The browser runner reads flows exactly as the desktop runner does, and every flow
// of the suite is one it can read.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { browserSkip, FlowSyntaxError, LONG_TIMEOUT, parseFlow, readFlow, SHORT_TIMEOUT } from '../flow/script.mjs';

const FLOWS = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'flows');
const env = (vars) => (name) => vars[name];

test('steps, words, quotes and time-outs', () => {
  const cases = [
    ['tapOn "Optik Oku"', { kind: 'tapOn', target: 'Optik Oku', timeout: SHORT_TIMEOUT }],
    ['  waitFor "~kaydedildi" 40  # a comment', { kind: 'waitFor', target: '~kaydedildi', timeout: 40 }],
    ['waitForScene menu', { kind: 'waitForScene', target: 'menu', timeout: LONG_TIMEOUT }],
    ['inputText user "a \\"b\\" \\\\ c"', { kind: 'inputText', target: 'user', text: 'a "b" \\ c' }],
    ['inputText password "${PW}"', { kind: 'inputText', target: 'password', text: 's3cret x' }],
    ['takeScreenshot menu', { kind: 'takeScreenshot', target: 'menu', timeout: SHORT_TIMEOUT }],
    ['network off', { kind: 'network', target: 'off' }],
    ['tapOn gridLayout/1/cgD/btnD 2.5', { kind: 'tapOn', target: 'gridLayout/1/cgD/btnD', timeout: 2.5 }],
    ['camera a.png /abs/folder', { kind: 'camera', sources: ['/flows/a.png', '/abs/folder'] }],
  ];
  for (const [line, want] of cases) {
    const [step] = parseFlow(line, 'f.flow', '/flows', env({ PW: 's3cret x' }));
    for (const [k, v] of Object.entries(want)) assert.deepEqual(step[k], v, `${line}: ${k}`);
  }
});

test('lines that are no steps are refused with file and line', () => {
  const cases = [
    ['fly away', 'f.flow:1: unknown step "fly"'],
    ['tapOn', 'f.flow:1: tapOn takes 1 words and an optional time-out'],
    ['tapOn a b c', 'f.flow:1: tapOn takes 1 words and an optional time-out'],
    ['waitFor x soon', 'f.flow:1: "soon" is no time-out in seconds'],
    ['waitFor x -3', 'f.flow:1: "-3" is no time-out in seconds'],
    ['\n\ntapOn "open', 'f.flow:3: unclosed quote'],
    ['inputText password ${NOPE}', 'f.flow:1: the environment has no NOPE'],
    ['network sideways', 'f.flow:1: network takes on or off, not "sideways"'],
    ['back now', 'f.flow:1: back takes 0 words'],
    ['runFlow', 'f.flow:1: runFlow takes one file'],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parseFlow(text, 'f.flow', '/flows', env({})), (e) => e instanceof FlowSyntaxError && e.message === message, text);
  }
});

test('runFlow inlines a file, and a flow that runs itself stops', () => {
  const dir = mkdtempSync(join(tmpdir(), 'zenvor-flow-script-'));
  writeFileSync(join(dir, 'part.flow'), 'tapOn x\nwaitFor y\n');
  writeFileSync(join(dir, 'main.flow'), 'runFlow part.flow\nback\n');
  writeFileSync(join(dir, 'loop.flow'), 'runFlow loop.flow\n');
  const steps = readFlow(join(dir, 'main.flow'), env({}));
  assert.deepEqual(steps.map((s) => [s.kind, s.file.endsWith('part.flow') ? 'part' : 'main', s.line]),
    [['tapOn', 'part', 1], ['waitFor', 'part', 2], ['back', 'main', 2]]);
  assert.throws(() => readFlow(join(dir, 'loop.flow'), env({})), /nested too deep/);
});

test('every flow of the suite reads, and a skipped one gives its reason', () => {
  const vars = new Proxy({}, { get: (_, name) => `value-of-${String(name)}` });
  for (const name of readdirSync(FLOWS).filter((f) => f.endsWith('.flow'))) {
    const steps = readFlow(join(FLOWS, name), env(vars));
    assert.ok(steps.length > 0, name);
    const skip = browserSkip(readFileSync(join(FLOWS, name), 'utf8'));
    assert.ok(skip === null || skip.length > 10, `${name}: a skip needs its reason`);
  }
  assert.equal(browserSkip('# browser: skip needs two windows at once\ntapOn x'), 'needs two windows at once');
  assert.equal(browserSkip('# not a skip\n'), null);
});
