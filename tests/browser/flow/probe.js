// What the browser flow runner sees of the page, run inside it: the drawn widgets
// (the DOM the page makes of the core's tree), found by name, path or the text they
// show, exactly as the desktop runner finds them in the widget tree. Plain script:
// the runner installs it in every page it opens.
(() => {
  const CONTROL = '.w-button > button, .w-textInput > input, .w-slider > input, .w-toggle > button';

  const trim = (s) => s.replace(/^[ \n\t]+|[ \n\t]+$/g, '');

  // The widget elements directly below `el` (their nearest widget ancestor is el).
  function children(el) {
    const out = [];
    const walk = (node) => {
      for (const c of node.children) {
        if (c.classList.contains('w')) out.push(c);
        else walk(c);
      }
    };
    walk(el);
    return out;
  }

  function shownText(w) {
    switch (w.dataset.kind) {
      case 'label': return w.firstElementChild ? w.firstElementChild.textContent : '';
      case 'button': return w.querySelector(':scope > button').textContent;
      case 'toggle': return w.querySelector('.toggle-text').textContent;
      case 'textInput': {
        const input = w.querySelector(':scope > input');
        return input.value || input.placeholder;
      }
      default: return '';
    }
  }

  function names(w, target) {
    if (w.dataset.name && w.dataset.name === target) return true;
    const text = shownText(w);
    if (!text) return false;
    if (target.length > 1 && target[0] === '~') return text.includes(target.slice(1));
    return trim(text) === trim(target);
  }

  const drawn = (w) => w.dataset.shown === '1';

  // Depth first, drawn widgets only (a transparent group hides its children).
  function firstDrawn(root, wanted) {
    for (const w of children(root)) {
      if (!drawn(w)) continue;
      if (wanted(w)) return w;
      const hit = firstDrawn(w, wanted);
      if (hit) return hit;
    }
    return null;
  }

  function firstNamed(root, name) {
    for (const w of children(root)) {
      if (w.dataset.name === name) return w;
      const hit = firstNamed(w, name);
      if (hit) return hit;
    }
    return null;
  }

  const stage = () => document.getElementById('stage');

  function find(target) {
    const root = stage();
    if (!root) return null;
    if (target.includes('/')) {
      const [head, ...rest] = target.split('/');
      let w = firstNamed(root, head);
      for (const name of rest) {
        if (!w) break;
        w = children(w).find((c) => c.dataset.name === name) || null;
      }
      return w && drawn(w) ? w : null;
    }
    return firstDrawn(root, (w) => w.dataset.name === target) || firstDrawn(root, (w) => names(w, target));
  }

  function texts() {
    const out = [];
    const root = stage();
    if (!root) return out;
    firstDrawn(root, (w) => {
      const t = trim(shownText(w));
      if (t && !out.includes(t)) out.push(t);
      return false;
    });
    return out;
  }

  // Scrolls every scroll view holding `w` so that its centre lies inside them, as
  // the desktop runner does; true when something moved.
  function scrollIntoView(w) {
    let moved = false;
    for (let el = w.parentElement; el; el = el.parentElement) {
      if (!el.classList || !el.classList.contains('w-scrollView')) continue;
      const view = el.getBoundingClientRect();
      const r = w.getBoundingClientRect();
      const centre = r.top + r.height / 2;
      const k = view.height / el.clientHeight || 1;
      let delta = 0;
      if (centre < view.top + 1) delta = -(view.top - centre + view.height / 4) / k;
      if (centre > view.bottom - 1) delta = (centre - view.bottom + view.height / 4) / k;
      if (delta !== 0) {
        const before = el.scrollTop;
        el.scrollTop = before + delta;
        moved = moved || el.scrollTop !== before;
      }
    }
    return moved;
  }

  // Where to tap for `target`: { x, y } in the viewport, or { why } while it cannot be
  // tapped, or { again } after scrolling it into view (ask once more next time).
  function tapPoint(target) {
    const w = find(target);
    if (!w) return { why: 'is not on the screen' };
    if (scrollIntoView(w)) return { again: true };
    const r = w.getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    const hit = document.elementFromPoint(x, y);
    const control = hit && hit.closest(CONTROL);
    if (!control) return { why: 'is shown but nothing there takes a tap' };
    if (control.disabled) return { why: 'is a button that does not take taps now' };
    return { x, y, kind: w.dataset.kind, input: control.tagName === 'INPUT' && control.type !== 'range' };
  }

  window.__zenvorFlow = {
    scene: () => (stage() ? stage().dataset.scene || '' : ''),
    failures: () => Number(stage() ? stage().dataset.failures || 0 : 0),
    shown: (target) => find(target) !== null,
    isInput: (target) => {
      const w = find(target);
      return Boolean(w && w.dataset.kind === 'textInput');
    },
    tapPoint,
    texts,
    // The text input that has the focus, its text selected for typing over.
    editing: () => {
      const el = document.activeElement;
      if (!el || el.tagName !== 'INPUT' || !el.closest('.w-textInput')) return false;
      el.select();
      return true;
    },
  };
})();
