// Where the canvas and pictures land: the same sums as the desktop's painters.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { coverRect, fittedRect, placeCanvas, previewRect } from '../../../web/js/geometry.js';

const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-6, `${what}: ${a} != ${b}`);

test('the canvas fits the phone whole and is centred', () => {
  const cases = [
    // view w, h -> scale, x, y
    [390, 844, 390 / 1080, 0, (844 - 1920 * (390 / 1080)) / 2],
    [360, 640, 1 / 3, 0, 0],
    [430, 932, 430 / 1080, 0, (932 - 1920 * (430 / 1080)) / 2],
    [844, 390, 390 / 1920, (844 - 1080 * (390 / 1920)) / 2, 0],  // turned to landscape
  ];
  for (const [w, h, scale, x, y] of cases) {
    const p = placeCanvas(1080, 1920, w, h);
    near(p.scale, scale, `${w}x${h} scale`);
    near(p.x, x, `${w}x${h} x`);
    near(p.y, y, `${w}x${h} y`);
    assert.ok(1080 * p.scale <= w + 1e-9 && 1920 * p.scale <= h + 1e-9, `${w}x${h}: nothing cut off`);
  }
  assert.deepEqual(placeCanvas(1080, 1920, 0, 0), { scale: 1, x: 0, y: 0 });
});

test('pictures fitted, covering and as a camera preview', () => {
  const box = { x: 0, y: 0, w: 1080, h: 1920 };
  assert.deepEqual(fittedRect(1280, 720, box), { x: 0, y: 960 - 303.75, w: 1080, h: 607.5 });
  assert.deepEqual(coverRect(1280, 720, box), { x: (1080 - 3413.333333333333) / 2, y: 0, w: 3413.333333333333, h: 1920 });
  // 2 x 360 rows over the view's height: the whole 720-row frame fills it.
  const p = previewRect(1280, 720, 360, box);
  near(p.h, 1920, 'preview height');
  near(p.w, 1280 * 1920 / 720, 'preview width');
  for (const bad of [[0, 720], [1280, 0]]) assert.equal(fittedRect(...bad, box), null);
  assert.equal(previewRect(1280, 720, 0, box), null);
  assert.equal(coverRect(1280, 720, { x: 0, y: 0, w: 0, h: 10 }), null);
});
