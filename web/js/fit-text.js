// Text sized to its widget, as the desktop's painters do: a label's text wraps and
// shrinks until it fits its box; a button's text stays on one line, shrunk to fit.
// Sizes are in canvas units (the stage is scaled as a whole), measured after layout.

const MIN_SHARE = 0.35;  // never below this share of the layout's size: unreadable

// Largest size in [low, high] for which fits(size) holds, to a tenth of a unit.
export function largestFitting(low, high, fits) {
  if (fits(high)) return high;
  if (!fits(low)) return low;
  while (high - low > 0.1) {
    const mid = (low + high) / 2;
    if (fits(mid)) low = mid;
    else high = mid;
  }
  return low;
}

export function labelFits(box, span) {
  return span.offsetHeight <= box.clientHeight + 0.5 && span.scrollWidth <= box.clientWidth + 0.5;
}

export function fitLabelText(box, span, fontSize) {
  const size = largestFitting(fontSize * MIN_SHARE, fontSize, (s) => {
    box.style.fontSize = `${s}px`;
    return labelFits(box, span);
  });
  box.style.fontSize = `${size}px`;
}

export function fitButtonText(button, w, h) {
  const natural = h * 0.34;
  button.style.fontSize = `${natural}px`;
  const room = w * 0.86;
  const needed = measureLine(button);
  if (needed > room && needed > 0) button.style.fontSize = `${Math.max(natural * MIN_SHARE, (natural * room) / needed)}px`;
}

// The width of the button's text on one line at its present size.
function measureLine(button) {
  const range = document.createRange();
  range.selectNodeContents(button);
  return range.getBoundingClientRect().width / stageScale(button);
}

// Measurements of boxes come back in screen pixels; the stage's scale turns them into
// canvas units.
function stageScale(el) {
  const stage = el.closest('#stage');
  if (!stage) return 1;
  const k = stage.getBoundingClientRect().width / stage.offsetWidth;
  return k > 0 ? k : 1;
}
