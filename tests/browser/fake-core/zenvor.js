// A stand-in for the core (zenvor.js + zenvor.wasm) for testing the page by itself:
// it shows a scene's layout as the core would send it (BRIDGE.md §2), with three
// rows in every list, and records the input calls the page makes. Page address:
// index.html?test=1&scene=NAME (default "menu").
(function () {
  const KIND_FIELDS = {
    group: (w) => ({ opacity: w.opacity ?? 1, blocksInput: w.blocksInput ?? true }),
    label: (w) => ({ text: w.text ?? '', fontSize: w.fontSize ?? 40, align: w.align ?? 'left', ...(w.color ? { color: w.color } : {}) }),
    picture: (w) => ({ image: w.image ?? '', color: w.color ?? [1, 1, 1, 1] }),
    rawPicture: () => ({ picture: null }),
    button: (w) => ({ text: w.text ?? '', interactable: w.interactable ?? true }),
    textInput: (w) => ({ text: w.text ?? '', placeholder: w.placeholder ?? '', password: Boolean(w.password) }),
    slider: (w) => ({ value: w.value ?? 0, min: w.min ?? 0, max: w.max ?? 1 }),
    toggle: (w) => ({ isOn: Boolean(w.isOn), text: w.text ?? '' }),
    scrollView: (w) => ({ contentHeight: w.contentHeight ?? 0, position: 0 }),
    listGrid: (w) => ({ cellWidth: w.cellWidth ?? 0, cellHeight: w.cellHeight ?? 100, spacing: w.spacing ?? 0, columns: w.columns ?? 1 }),
  };

  function rowsOf(grid) {
    const item = (grid.children || []).find((c) => c.name === 'Item');
    if (!item) return grid.children || [];
    const per = Math.max(1, grid.columns || 1);
    const rows = [];
    for (let i = 0; i < 3; i += 1) {
      const row = JSON.parse(JSON.stringify(item));
      row.name = String(i);
      row.active = true;
      const [x = 0, y = 0, w = 0, h = 0] = row.place || [];
      row.place = [x + (i % per) * ((grid.cellWidth || 0) + (grid.spacing || 0)),
        y + Math.floor(i / per) * ((grid.cellHeight || 100) + (grid.spacing || 0)), w, h];
      rows.push(row);
    }
    return [...(grid.children || []), ...rows];
  }

  function node(w, id, parent) {
    const [x = 0, y = 0, wd = 0, ht = 0] = w.place || [];
    const [px = 0, py = 0] = w.pivot || [];
    const opaque = w.type !== 'group' || (w.opacity ?? 1) > 0;
    const letsIn = w.type !== 'group' || (w.blocksInput ?? true);
    // As IsShown and TakesInput: the widget itself counts with its ancestors.
    const shown = parent.shown && opaque;
    const touchable = parent.touchable && letsIn;
    const out = { kind: w.type, name: w.name || '', id, rect: [x - px * wd, y - py * ht, wd, ht], shown, touchable,
      ...KIND_FIELDS[w.type](w), children: [] };
    const kids = w.type === 'listGrid' ? rowsOf(w) : w.children || [];
    kids.forEach((c, i) => {
      if (c.active === false) return;
      out.children.push(node(c, id ? `${id}/${i}` : String(i), { shown, touchable }));
    });
    return out;
  }

  globalThis.createZenvor = async function (Module) {
    // The real core's start: the page's instantiateWasm fetches and compiles zenvor.wasm
    // (here an empty module) and hands the instance back.
    if (Module.instantiateWasm) await new Promise((resolve) => Module.instantiateWasm({}, resolve));
    const scene = new URL(location.href).searchParams.get('scene') || 'menu';
    const layout = await (await fetch(`assets/scenes/${scene}.json`)).json();
    const root = { kind: 'group', name: '', id: '', rect: [0, 0, 0, 0], shown: true, touchable: true, opacity: 1, blocksInput: true, children: [] };
    (layout.widgets || []).forEach((w, i) => { if (w.active !== false) root.children.push(node(w, String(i), { shown: true, touchable: true })); });
    const tree = { scene: layout.scene || scene, sceneSerial: 1, canvas: layout.canvas || [1080, 1920], failures: 0, failure: '', root };
    const calls = [];
    globalThis.fakeCore = { calls, tree };
    let changed = true;
    const text = new TextEncoder().encode(JSON.stringify(tree));
    const heap = new Uint8Array(1 << 20);
    const fns = {
      zenvor_start: () => 0,
      zenvor_tap: (serial, id) => calls.push(['tap', serial, id]),
      zenvor_toggle: (serial, id, on) => calls.push(['toggle', serial, id, on]),
      zenvor_text: (serial, id, t) => calls.push(['text', serial, id, t]),
      zenvor_slider: (serial, id, v) => calls.push(['slider', serial, id, v]),
      zenvor_scroll: (serial, id, p) => calls.push(['scroll', serial, id, p]),
    };
    return Object.assign(Module, {
      HEAPU8: heap,
      FS: { mkdir() {}, filesystems: {} },
      ccall: (name, ret, types, args) => (fns[name] ? fns[name](...args) : calls.push([name, ...args])),
      UTF8ToString: () => new TextDecoder().decode(text),
      _malloc: () => 16,
      _free: () => {},
      _zenvor_frame: () => { const c = changed; changed = false; return c ? 1 : 0; },
      _zenvor_tree: () => 0,
      _zenvor_picture: () => 0,
      _zenvor_back: () => calls.push(['back']),
      _zenvor_viewport: () => {},
      _zenvor_online: (on) => calls.push(['online', on]),
      _zenvor_persisted: () => {},
    });
  };
})();
