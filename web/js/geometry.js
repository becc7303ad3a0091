// Where things land on the screen: the layout canvas fitted into the viewport, and
// pictures fitted, covering or shown as a camera preview inside a rectangle. The
// same sums as the desktop's painters, so both shells place things alike.

// The canvas scaled uniformly to fit the view and centred in it.
export function placeCanvas(canvasW, canvasH, viewW, viewH) {
  if (!(canvasW > 0 && canvasH > 0 && viewW > 0 && viewH > 0)) return { scale: 1, x: 0, y: 0 };
  const scale = Math.min(viewW / canvasW, viewH / canvasH);
  return { scale, x: (viewW - canvasW * scale) / 2, y: (viewH - canvasH * scale) / 2 };
}

function centred(w, h, rect) {
  return { x: rect.x + (rect.w - w) / 2, y: rect.y + (rect.h - h) / 2, w, h };
}

const empty = (w, h) => !(w > 0 && h > 0);

// A picture of w x h fitted inside the rectangle, its proportions kept.
export function fittedRect(w, h, rect) {
  if (empty(w, h) || empty(rect.w, rect.h)) return null;
  const k = Math.min(rect.w / w, rect.h / h);
  return centred(w * k, h * k, rect);
}

// Scaled to cover the whole rectangle, its edges cut off.
export function coverRect(w, h, rect) {
  if (empty(w, h) || empty(rect.w, rect.h)) return null;
  const k = Math.max(rect.w / w, rect.h / h);
  return centred(w * k, h * k, rect);
}

// A camera preview: 2 x halfHeight picture rows over the rectangle's height, the width
// scaled alike, centred.
export function previewRect(w, h, halfHeight, rect) {
  if (empty(w, h) || empty(rect.w, rect.h) || !(halfHeight > 0)) return null;
  const k = rect.h / (2 * halfHeight);
  return centred(w * k, h * k, rect);
}

// A widget's rectangle in its parent, from the tree's [x, y, w, h].
export function rectOf(node) {
  const [x = 0, y = 0, w = 0, h = 0] = node.rect || [];
  return { x, y, w, h };
}
