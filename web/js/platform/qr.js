// The QR decoder on camera frames: zxing-cpp's own WebAssembly build (the reader
// only), loaded on the first frame it is asked about. The core hands over one frame
// at a time and waits for the answer.

const SCRIPT = 'vendor/zxing/reader.js';
const WASM = 'vendor/zxing/zxing_reader.wasm';
export const READER_OPTIONS = { formats: ['QRCode'], tryHarder: true, maxNumberOfSymbols: 1 };

// The text of the first valid code among zxing's results, or "".
export function firstText(results) {
  const hit = (results || []).find((r) => r && r.isValid && typeof r.text === 'string');
  return hit ? hit.text : '';
}

function loadReader() {
  return new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = SCRIPT;
    s.onload = () => {
      const z = globalThis.ZXingWASM;
      if (!z) return reject(new Error('the QR reader did not load'));
      z.prepareZXingModule({ overrides: { locateFile: (path, prefix) => (path.endsWith('.wasm') ? WASM : prefix + path) } });
      resolve(z);
    };
    s.onerror = () => reject(new Error(`${SCRIPT} could not be loaded`));
    document.head.append(s);
  });
}

// core: result(id, text), heap() -> Uint8Array.
export class QrDecoder {
  constructor(core, log = () => {}) {
    this.core = core;
    this.log = log;
    this.reader = null;
    this.closed = new Set();
    this.failed = false;
  }

  decode(id, at, width, height) {
    // The frame may change once this call returns: copied now.
    const pixels = new Uint8ClampedArray(this.core.heap().slice(at, at + width * height * 4));
    this.closed.delete(id);
    (async () => {
      let text = '';
      try {
        if (!this.reader) this.reader = loadReader();
        const z = await this.reader;
        text = firstText(await z.readBarcodes(new ImageData(pixels, width, height), READER_OPTIONS));
      } catch (e) {
        if (!this.failed) this.log(`QR decoder: ${e && e.message ? e.message : e}`);
        this.failed = true;
        this.reader = null;
      }
      if (!this.closed.has(id)) this.core.result(id, text);
    })();
  }

  close(id) {
    this.closed.add(id);
  }
}
