// The browser's back button as the phone's back key: one history entry per scene depth.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SceneHistory } from '../../../web/js/history.js';

// A browser history of depths and what the page did to it.
function fakeNav() {
  const nav = { entries: [], index: -1, ops: [] };
  nav.push = (d) => { nav.entries.length = nav.index + 1; nav.entries.push(d); nav.index += 1; nav.ops.push(`push ${d}`); };
  nav.replace = (d) => { if (nav.index < 0) { nav.index = 0; } nav.entries[nav.index] = d; nav.ops.push(`replace ${d}`); };
  nav.go = (delta) => { nav.index += delta; nav.ops.push(`go ${delta}`); nav.pending = nav.entries[nav.index]; };
  return nav;
}

function setup() {
  const nav = fakeNav();
  const backs = [];
  const h = new SceneHistory(nav, () => backs.push(1));
  let serial = 0;
  const show = (scene) => { serial += 1; h.shown(scene, serial); };
  const sameFrame = () => h.shown(h.stack[h.stack.length - 1], serial);
  // The user presses the browser's back button.
  const userBack = () => { nav.index -= 1; h.popped(nav.entries[nav.index]); };
  // A popstate the page caused itself arrives.
  const ownPop = () => h.popped(nav.pending);
  return { nav, backs, h, show, sameFrame, userBack, ownPop };
}

test('each new scene is one entry deeper', () => {
  const t = setup();
  t.show('iller');
  t.show('ilceler');
  t.show('menu');
  assert.deepEqual(t.h.stack, ['iller', 'ilceler', 'menu']);
  assert.deepEqual(t.nav.ops, ['replace 0', 'push 1', 'push 2']);
  t.sameFrame();
  assert.equal(t.nav.ops.length, 3, 'frames of the same scene change nothing');
});

test("a scene's own way back takes its entry off, and the pop it causes is no back key", () => {
  const t = setup();
  t.show('menu');
  t.show('siniflar');
  t.show('kitaplar');
  t.show('menu');  // "Ana Sayfa" from two deep
  assert.deepEqual(t.h.stack, ['menu']);
  assert.equal(t.nav.ops.at(-1), 'go -2');
  t.ownPop();
  assert.equal(t.backs.length, 0);
});

test("the browser's back is the back key; the scene it leads to is the one below", () => {
  const t = setup();
  t.show('menu');
  t.show('siniflar');
  t.userBack();
  assert.equal(t.backs.length, 1);
  t.show('menu');
  assert.deepEqual(t.h.stack, ['menu']);
  assert.deepEqual(t.nav.ops, ['replace 0', 'push 1'], 'the browser already moved back');
  t.show('siniflar');
  assert.deepEqual(t.h.stack, ['menu', 'siniflar']);
});

test('a back key the scene kept (a panel closed) puts the entry back', () => {
  const t = setup();
  t.show('menu');
  t.show('optik_oku');
  t.userBack();
  t.sameFrame();
  t.sameFrame();
  assert.deepEqual(t.h.stack, ['menu', 'optik_oku']);
  assert.equal(t.nav.ops.at(-1), 'push 1');
  assert.equal(t.nav.index, 1);
});

test('a back key that leads elsewhere than below counts that scene as the new top', () => {
  const t = setup();
  t.show('menu');
  t.show('optik_oku');
  t.show('sonuc');
  t.userBack();
  t.show('grafik');
  assert.deepEqual(t.h.stack, ['menu', 'optik_oku', 'grafik']);
  assert.equal(t.nav.ops.at(-1), 'push 2');
});

test('forward is not a way through the application', () => {
  const t = setup();
  t.show('menu');
  t.show('siniflar');
  t.h.popped(5);
  assert.equal(t.nav.ops.at(-1), 'go -4');
  assert.equal(t.backs.length, 0);
});
