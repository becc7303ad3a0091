// Reads a flow (docs/flows.md) exactly as the desktop's runner does: words split
// at blanks, "double quotes" keep blanks (\" and \\ inside), # starts a comment,
// ${NAME} from the environment (a missing one is an error), runFlow inlined, every
// line checked before anything runs.
import { readFileSync } from 'node:fs';
import { dirname, isAbsolute, join } from 'node:path';

export const SHORT_TIMEOUT = 5;
export const LONG_TIMEOUT = 20;
const DEEPEST_INCLUDE = 8;

export class FlowSyntaxError extends Error {}

// name: [kind, required words, default time-out (0: takes none)]
const COMMANDS = {
  tapOn: ['tapOn', 1, SHORT_TIMEOUT],
  inputText: ['inputText', 2, SHORT_TIMEOUT],
  back: ['back', 0, 0],
  waitForScene: ['waitForScene', 1, LONG_TIMEOUT],
  waitFor: ['waitFor', 1, LONG_TIMEOUT],
  assertVisible: ['assertVisible', 1, SHORT_TIMEOUT],
  assertNotVisible: ['assertNotVisible', 1, SHORT_TIMEOUT],
  camera: ['camera', 1, 0],
  takeScreenshot: ['takeScreenshot', 1, 0],
  launchApp: ['launchApp', 0, 0],
  network: ['network', 1, 0],
};

function fail(c, line, why) {
  throw new FlowSyntaxError(`${c.file}:${line}: ${why}`);
}

function expand(text, c, line) {
  let out = '';
  for (let i = 0; i < text.length; i += 1) {
    if (text[i] !== '$' || text[i + 1] !== '{') {
      out += text[i];
      continue;
    }
    const end = text.indexOf('}', i + 2);
    if (end < 0) fail(c, line, 'unclosed ${');
    const name = text.slice(i + 2, end);
    const value = c.env(name);
    if (value === undefined || value === null) fail(c, line, `the environment has no ${name}`);
    out += value;
    i = end;
  }
  return out;
}

export function words(line, c, number) {
  const out = [];
  let i = 0;
  const blank = (ch) => ch === ' ' || ch === '\t' || ch === '\r';
  while (i < line.length) {
    while (i < line.length && blank(line[i])) i += 1;
    if (i >= line.length || line[i] === '#') break;
    let word = '';
    if (line[i] === '"') {
      i += 1;
      let closed = false;
      while (i < line.length) {
        const ch = line[i++];
        if (ch === '"') {
          closed = true;
          break;
        }
        if (ch === '\\' && i < line.length && (line[i] === '"' || line[i] === '\\')) {
          word += line[i++];
          continue;
        }
        word += ch;
      }
      if (!closed) fail(c, number, 'unclosed quote');
    } else {
      while (i < line.length && !blank(line[i])) word += line[i++];
    }
    out.push(expand(word, c, number));
  }
  return out;
}

function seconds(word) {
  if (!/^[0-9]*\.?[0-9]+(e[+-]?[0-9]+)?$/i.test(word)) return null;
  const v = Number(word);
  return v > 0 ? v : null;
}

const anchored = (path, c) => (isAbsolute(path) ? path : join(c.folder, path));

function makeStep(ws, c, number, written) {
  const command = COMMANDS[ws[0]];
  if (!command) fail(c, number, `unknown step "${ws[0]}"`);
  const [kind, args, defaultTimeout] = command;
  const given = ws.length - 1;
  const step = { kind, target: '', text: '', sources: [], timeout: defaultTimeout, file: c.file, line: number, written };
  if (kind === 'camera') {
    step.sources = ws.slice(1).map((w) => anchored(w, c));
    step.target = step.sources[0];
    return step;
  }
  const most = args + (defaultTimeout > 0 ? 1 : 0);
  if (given < args || given > most) {
    fail(c, number, `${ws[0]} takes ${args}${defaultTimeout > 0 ? ' words and an optional time-out' : ' words'}`);
  }
  if (args >= 1) step.target = ws[1];
  if (args >= 2) step.text = ws[2];
  if (given === most && defaultTimeout > 0) {
    const s = seconds(ws[ws.length - 1]);
    if (s === null) fail(c, number, `"${ws[ws.length - 1]}" is no time-out in seconds`);
    step.timeout = s;
  }
  if (args >= 1 && step.target === '') fail(c, number, `${ws[0]} needs a target`);
  if (kind === 'network' && step.target !== 'on' && step.target !== 'off') {
    fail(c, number, `network takes on or off, not "${step.target}"`);
  }
  // A screenshot waits for the flash of a vibration to fade.
  if (kind === 'takeScreenshot') step.timeout = SHORT_TIMEOUT;
  return step;
}

function include(name, c, line) {
  if (c.depth >= DEEPEST_INCLUDE) fail(c, line, 'runFlow nested too deep (a flow that runs itself?)');
  const file = anchored(name, c);
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch {
    fail(c, line, `cannot read ${file}`);
  }
  return parse(text, { file, folder: dirname(file), env: c.env, depth: c.depth + 1 });
}

function parse(text, c) {
  const steps = [];
  text.split('\n').forEach((line, index) => {
    const number = index + 1;
    const ws = words(line, c, number);
    if (ws.length === 0) return;
    if (ws[0] === 'runFlow') {
      if (ws.length !== 2) fail(c, number, 'runFlow takes one file');
      steps.push(...include(ws[1], c, number));
      return;
    }
    steps.push(makeStep(ws, c, number, line.trim()));
  });
  return steps;
}

// The flow is also checked for what a browser run cannot do: a line "# browser: skip
// REASON" marks a flow that cannot run in one shell, with the reason.
export function browserSkip(text) {
  const m = text.match(/^#\s*browser:\s*skip\s+(.+)$/m);
  return m ? m[1].trim() : null;
}

export function parseFlow(text, file, folder, env) {
  return parse(text, { file, folder, env, depth: 0 });
}

export function readFlow(file, env = (name) => process.env[name]) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch {
    throw new FlowSyntaxError(`${file}: cannot read the flow`);
  }
  return parseFlow(text, file, dirname(file), env);
}
