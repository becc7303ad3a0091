// Draws the core's widget tree (BRIDGE.md §2) as DOM elements: each widget an
// absolutely placed element in canvas units, each text real text, each control a
// real control. Elements are kept from one tree to the next (keyed by the widget's
// id and kind), so a focused input keeps its focus and keyboard while the scene
// changes around it.
import { coverRect, fittedRect, previewRect, rectOf } from './geometry.js';
import { fitButtonText, fitLabelText } from './fit-text.js';

const CONTROLS = new Set(['button', 'textInput', 'slider', 'toggle']);

export function rgba(color, fallback = 'transparent') {
  if (!Array.isArray(color) || color.length < 3) return fallback;
  const c = (v) => Math.round(Math.min(1, Math.max(0, Number(v) || 0)) * 255);
  const a = color.length > 3 ? Math.min(1, Math.max(0, Number(color[3]) || 0)) : 1;
  return `rgba(${c(color[0])}, ${c(color[1])}, ${c(color[2])}, ${a})`;
}

function place(el, r) {
  el.style.left = `${r.x}px`;
  el.style.top = `${r.y}px`;
  el.style.width = `${Math.max(0, r.w)}px`;
  el.style.height = `${Math.max(0, r.h)}px`;
}

function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

// hooks: tap(id), toggle(id, on), text(id, text), slider(id, value), scroll(id, position),
// pixels(pictureId, width, height) -> Uint8ClampedArray | null, imageUrl(name).
export class Renderer {
  constructor(stage, hooks) {
    this.stage = stage;
    this.hooks = hooks;
    this.entries = new Map();
    this.scrolling = new Map(); // scroll view id -> time of the user's last scroll
    this.sceneSerial = null;
  }

  render(tree) {
    if (this.sceneSerial !== tree.sceneSerial) {
      // A new scene: nothing of the old one is reused (ids mean other widgets now).
      for (const entry of this.entries.values()) entry.el.remove();
      this.entries.clear();
      this.scrolling.clear();
      this.sceneSerial = tree.sceneSerial;
    }
    const [cw, ch] = tree.canvas || [1080, 1920];
    this.stage.style.width = `${cw}px`;
    this.stage.style.height = `${ch}px`;
    this.stage.dataset.scene = tree.scene || '';
    this.stage.dataset.sceneSerial = String(tree.sceneSerial ?? '');
    this.stage.dataset.failures = String(tree.failures || 0);
    const seen = new Set();
    this.toFit = [];
    const root = tree.root || { kind: 'group', id: '', children: [] };
    this.renderChildren(root, this.stage, seen, true);
    for (const [key, entry] of this.entries) {
      if (!seen.has(key)) {
        entry.el.remove();
        this.entries.delete(key);
      }
    }
    // Text is measured once every element is in place.
    for (const fit of this.toFit) fit();
    this.toFit = [];
  }

  // Sizes every text again (the fonts arrived, or the page was shown).
  refit() {
    for (const entry of this.entries.values()) entry.fitKey = '';
  }

  renderChildren(node, container, seen, shown) {
    const children = node.children || [];
    let at = 0;
    for (const child of children) {
      const entry = this.renderNode(child, seen, shown);
      if (container.children[at] !== entry.el) container.insertBefore(entry.el, container.children[at] || null);
      at += 1;
    }
    while (container.children.length > at) container.lastElementChild.remove();
  }

  renderNode(node, seen, parentShown) {
    const key = `${node.id}|${node.kind}`;
    seen.add(key);
    let entry = this.entries.get(key);
    if (!entry) {
      entry = this.make(node);
      this.entries.set(key, entry);
    }
    entry.node = node;
    const el = entry.el;
    place(el, rectOf(node));
    el.dataset.name = node.name || '';
    el.dataset.id = node.id;
    const shown = Boolean(node.shown) && parentShown;
    el.dataset.shown = shown ? '1' : '0';
    const touchable = Boolean(node.touchable);
    if (node.kind === 'group') {
      el.style.opacity = String(Math.min(1, Math.max(0, node.opacity ?? 1)));
      if (shown) el.removeAttribute('aria-hidden');
      else el.setAttribute('aria-hidden', 'true');
    }
    this.update(entry, node, touchable, shown);
    this.renderChildren(node, entry.kids, seen, shown);
    return entry;
  }

  make(node) {
    const el = document.createElement('div');
    el.className = `w w-${node.kind}`;
    el.dataset.kind = node.kind;
    const entry = { el, kids: el, own: null, fitKey: '' };
    const id = () => entry.node.id;
    switch (node.kind) {
      case 'label': {
        entry.own = document.createElement('span');
        el.append(entry.own);
        break;
      }
      case 'picture': {
        entry.own = document.createElement('img');
        entry.own.alt = '';
        entry.own.decoding = 'async';
        entry.own.draggable = false;
        el.append(entry.own);
        break;
      }
      case 'rawPicture': {
        entry.back = document.createElement('canvas');
        entry.back.className = 'raw-cover';
        entry.own = document.createElement('canvas');
        entry.own.className = 'raw-main';
        el.append(entry.back, entry.own);
        break;
      }
      case 'button': {
        const b = document.createElement('button');
        b.type = 'button';
        b.addEventListener('click', () => this.hooks.tap(id()));
        entry.own = b;
        el.append(b);
        break;
      }
      case 'textInput': {
        const input = document.createElement('input');
        input.autocomplete = 'off';
        input.spellcheck = false;
        input.addEventListener('input', () => this.hooks.text(id(), input.value));
        input.addEventListener('keydown', (e) => {
          // Enter ends the typing, as the desktop's line editor does.
          if (e.key === 'Enter') input.blur();
        });
        entry.own = input;
        el.append(input);
        break;
      }
      case 'slider': {
        const input = document.createElement('input');
        input.type = 'range';
        input.step = 'any';
        input.addEventListener('input', () => this.hooks.slider(id(), Number(input.value)));
        entry.own = input;
        el.append(input);
        break;
      }
      case 'toggle': {
        const b = document.createElement('button');
        b.type = 'button';
        b.setAttribute('role', 'switch');
        const pill = document.createElement('span');
        pill.className = 'pill';
        pill.append(document.createElement('span'));
        const text = document.createElement('span');
        text.className = 'toggle-text';
        b.append(pill, text);
        b.addEventListener('click', () => {
          const on = b.getAttribute('aria-checked') !== 'true';
          b.setAttribute('aria-checked', String(on));
          this.hooks.toggle(id(), on);
        });
        entry.own = b;
        entry.text = text;
        el.append(b);
        break;
      }
      case 'scrollView': {
        entry.kids = document.createElement('div');
        entry.kids.className = 'scroll-content';
        el.append(entry.kids);
        let queued = false;
        el.addEventListener('scroll', () => {
          this.scrolling.set(id(), performance.now());
          if (queued) return;
          queued = true;
          requestAnimationFrame(() => {
            queued = false;
            this.hooks.scroll(id(), el.scrollTop);
          });
        }, { passive: true });
        break;
      }
      default:
        break;
    }
    if (entry.kids === el && entry.own === null) return entry;
    if (entry.kids === el) {
      // Children after the widget's own element, in a layer of their own.
      entry.kids = document.createElement('div');
      entry.kids.className = 'kids';
      el.append(entry.kids);
    }
    return entry;
  }

  update(entry, node, touchable, shown) {
    const { el, own } = entry;
    const isControl = CONTROLS.has(node.kind);
    if (isControl) {
      own.style.pointerEvents = touchable ? 'auto' : 'none';
      own.tabIndex = touchable && shown ? 0 : -1;
      if (touchable) own.removeAttribute('aria-hidden');
      else own.setAttribute('aria-hidden', 'true');
    }
    switch (node.kind) {
      case 'label': this.updateLabel(entry, node); break;
      case 'picture': this.updatePicture(entry, node); break;
      case 'rawPicture': this.updateRaw(entry, node); break;
      case 'button': this.updateButton(entry, node); break;
      case 'textInput': this.updateInput(entry, node); break;
      case 'slider': this.updateSlider(entry, node); break;
      case 'toggle': this.updateToggle(entry, node); break;
      case 'scrollView': this.updateScroll(entry, node, touchable); break;
      default: break;
    }
    el.style.pointerEvents = node.kind === 'scrollView' && touchable ? 'auto' : 'none';
  }

  updateLabel(entry, node) {
    const { el, own } = entry;
    const text = node.text || '';
    setText(own, text);
    el.style.justifyContent = node.align === 'center' ? 'center' : node.align === 'right' ? 'flex-end' : 'flex-start';
    el.style.textAlign = node.align === 'center' || node.align === 'right' ? node.align : 'left';
    if (node.color) {
      el.style.color = rgba(node.color);
      el.style.textShadow = 'none';
    } else {
      el.style.color = '';
      const lift = Math.max(1, (node.fontSize || 40) / 18);
      el.style.textShadow = `${(lift * 0.6).toFixed(2)}px ${lift.toFixed(2)}px 0 rgba(0, 0, 0, 0.59)`;
    }
    const [, , w, h] = node.rect || [];
    const key = `${text}|${node.fontSize}|${w}|${h}`;
    if (entry.fitKey !== key) {
      entry.fitKey = key;
      this.toFit.push(() => fitLabelText(el, own, node.fontSize || 40));
    }
  }

  updatePicture(entry, node) {
    const { el, own } = entry;
    if (node.image) {
      const src = this.hooks.imageUrl(node.image);
      if (own.getAttribute('src') !== src) own.setAttribute('src', src);
      own.hidden = false;
      el.style.background = '';
    } else {
      // A picture without an image is a plain patch of its colour (an answer mark, a bar).
      own.hidden = true;
      el.style.background = rgba(node.color, 'white');
    }
  }

  updateRaw(entry, node) {
    const { el, own, back } = entry;
    const p = node.picture;
    if (!p || !(p.width > 0 && p.height > 0)) {
      own.hidden = true;
      back.hidden = true;
      entry.serial = null;
      return;
    }
    if (entry.serial !== p.serial || own.width !== p.width || own.height !== p.height) {
      const pixels = this.hooks.pixels(p.id, p.width, p.height);
      if (pixels) {
        if (own.width !== p.width || own.height !== p.height) {
          own.width = p.width;
          own.height = p.height;
        }
        own.getContext('2d').putImageData(new ImageData(pixels, p.width, p.height), 0, 0);
        entry.serial = p.serial;
      }
    }
    const [, , w, h] = node.rect || [];
    const box = { x: 0, y: 0, w: w || 0, h: h || 0 };
    const preview = node.viewHalfHeight > 0;
    const main = preview ? previewRect(p.width, p.height, node.viewHalfHeight, box) : fittedRect(p.width, p.height, box);
    own.hidden = !main;
    if (main) place(own, main);
    el.classList.toggle('preview', preview);
    back.hidden = !preview;
    if (preview) {
      // The frame dimmed and enlarged to cover the whole view, under the frame itself.
      const cover = coverRect(p.width, p.height, box);
      if (cover) place(back, cover);
      if (back.width !== own.width || back.height !== own.height) {
        back.width = own.width;
        back.height = own.height;
      }
      back.getContext('2d').drawImage(own, 0, 0);
    }
  }

  updateButton(entry, node) {
    const b = entry.own;
    const text = node.text || '';
    setText(b, text);
    b.disabled = node.interactable === false;
    const [, , w, h] = node.rect || [];
    b.style.setProperty('--h', String(h || 0));
    const key = `${text}|${w}|${h}`;
    if (entry.fitKey !== key) {
      entry.fitKey = key;
      this.toFit.push(() => fitButtonText(b, w || 0, h || 0));
    }
  }

  updateInput(entry, node) {
    const input = entry.own;
    const type = node.password ? 'password' : 'text';
    if (input.type !== type) input.type = type;
    input.placeholder = node.placeholder || '';
    input.setAttribute('aria-label', node.placeholder || node.name || '');
    const text = node.text || '';
    // The scene may set the text itself while the user types.
    if (input.value !== text) input.value = text;
    const [, , , h] = node.rect || [];
    input.style.setProperty('--h', String(h || 0));
  }

  updateSlider(entry, node) {
    const input = entry.own;
    const min = Number(node.min ?? 0);
    const max = Number(node.max ?? 1);
    input.min = String(min);
    input.max = String(max);
    if (Number(input.value) !== Number(node.value) && document.activeElement !== input) input.value = String(node.value ?? 0);
    const share = max > min ? Math.min(1, Math.max(0, (Number(node.value) - min) / (max - min))) : 0;
    input.style.setProperty('--share', `${(share * 100).toFixed(2)}%`);
    const [, , , h] = node.rect || [];
    input.style.setProperty('--h', String(h || 0));
    input.setAttribute('aria-label', node.name || '');
  }

  updateToggle(entry, node) {
    const b = entry.own;
    b.setAttribute('aria-checked', String(Boolean(node.isOn)));
    setText(entry.text, node.text || '');
    const [, , w, h] = node.rect || [];
    b.style.setProperty('--pill', String(Math.min((h || 0) * 0.6, (w || 0) / 2.5)));
    b.style.setProperty('--h', String(h || 0));
    if (!node.text) b.setAttribute('aria-label', node.name || '');
    else b.removeAttribute('aria-label');
  }

  updateScroll(entry, node, touchable) {
    const { el, kids } = entry;
    const [, , , h] = node.rect || [];
    kids.style.height = `${Math.max(node.contentHeight || 0, h || 0)}px`;
    el.style.overflowY = touchable ? 'auto' : 'hidden';
    const position = Number(node.position) || 0;
    const last = this.scrolling.get(node.id) || 0;
    // The scene moves the view only while the user is not scrolling it.
    if (Math.abs(el.scrollTop - position) > 1 && performance.now() - last > 300) el.scrollTop = position;
  }
}
