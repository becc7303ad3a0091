// The user's data folder inside wasm (/data) kept in IndexedDB through Emscripten's
// IDBFS: loaded before the core starts, written back when the core says it wrote
// files and when the page is hidden. One write at a time; a request during a write
// makes one more write after it, so the last state always lands.
export class DataFolder {
  constructor(FS, path = '/data', log = () => {}) {
    this.FS = FS;
    this.path = path;
    this.log = log;
    this.writing = null;
    this.again = false;
    this.onWritten = () => {};
  }

  // Mounts and loads the folder; resolves false when IndexedDB is not usable (the
  // folder then lives in memory for this visit).
  async load() {
    const { FS, path } = this;
    try {
      FS.mkdir(path);
    } catch {
      // already there
    }
    const IDBFS = FS.filesystems && FS.filesystems.IDBFS;
    if (!IDBFS || !globalThis.indexedDB) {
      this.log('data folder: no IndexedDB here; kept in memory for this visit');
      this.memoryOnly = true;
      return false;
    }
    FS.mount(IDBFS, {}, path);
    return new Promise((resolve) => {
      FS.syncfs(true, (error) => {
        if (error) this.log(`data folder: could not be read back (${error}); starting empty`);
        resolve(!error);
      });
    });
  }

  persist() {
    if (this.memoryOnly) return;
    if (this.writing) {
      this.again = true;
      return;
    }
    this.writing = new Promise((resolve) => {
      this.FS.syncfs(false, (error) => {
        if (error) this.log(`data folder: could not be saved (${error})`);
        this.onWritten(!error);
        resolve();
      });
    }).then(() => {
      this.writing = null;
      if (this.again) {
        this.again = false;
        this.persist();
      }
    });
  }

  // Every file under the folder (or another one) with its size: [[path, bytes], ...].
  list(root = this.path) {
    const out = [];
    const walk = (dir) => {
      for (const name of this.FS.readdir(dir || '/')) {
        if (name === '.' || name === '..' || (dir === '' && ['dev', 'proc', 'tmp'].includes(name))) continue;
        const path = `${dir}/${name}`;
        const st = this.FS.stat(path);
        if (this.FS.isDir(st.mode)) walk(path);
        else out.push([path, st.size]);
      }
    };
    walk(root === '/' ? '' : root);
    return out;
  }

  // Resolves once every write asked for so far has landed.
  async settled() {
    while (this.writing) await this.writing;
  }
}
