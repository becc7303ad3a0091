// The browser's back button as the phone's back key: one history entry per scene
// depth. A new scene pushes an entry, a return to the scene below (or further down)
// takes entries off; the browser's back calls the core's back key, and when that
// led nowhere (the scene closed a panel instead) the entry is put back. On the
// first scene the browser's back leaves the application, as on a phone's home screen.

// nav: { push(depth), replace(depth), go(delta) }: the browser's history, or a fake.
export class SceneHistory {
  constructor(nav, backKey) {
    this.nav = nav;
    this.backKey = backKey;
    this.stack = [];
    this.serial = null;
    this.ignorePops = 0;
    this.pendingBack = null;  // depth the user went back to, until the next scene shows
  }

  // After every frame: the scene now shown.
  shown(scene, serial) {
    if (this.pendingBack !== null) {
      this.settleBack(scene, serial);
      return;
    }
    if (serial === this.serial) return;
    this.serial = serial;
    if (this.stack.length === 0) {
      this.stack = [scene];
      this.nav.replace(0);
      return;
    }
    const top = this.stack.length - 1;
    if (scene === this.stack[top]) return;  // the same scene made afresh
    const below = this.stack.lastIndexOf(scene, top - 1);
    if (below >= 0) {
      this.stack.length = below + 1;
      this.ignorePops += 1;
      this.nav.go(below - top);
      return;
    }
    this.stack.push(scene);
    this.nav.push(this.stack.length - 1);
  }

  // The browser moved to the entry of `depth` (its back or forward button, or ours).
  popped(depth) {
    if (this.ignorePops > 0) {
      this.ignorePops -= 1;
      return;
    }
    const top = this.stack.length - 1;
    if (!(depth < top)) {
      // Forward: the application has no forward; back to where it is.
      if (depth > top) {
        this.ignorePops += 1;
        this.nav.go(top - depth);
      }
      return;
    }
    this.pendingBack = { depth, frames: 0 };
    this.backKey();
  }

  // The frame after a back key: the scene it led to, if any.
  settleBack(scene, serial) {
    const { depth } = this.pendingBack;
    if (serial === this.serial) {
      // The scene changes at the end of the frame the key arrived in at the latest.
      this.pendingBack.frames += 1;
      if (this.pendingBack.frames < 2) return;
      // Nothing left the scene: it closed a panel or a page. The entry goes back.
      this.pendingBack = null;
      const top = this.stack.length - 1;
      for (let d = depth + 1; d <= top; d += 1) this.nav.push(d);
      return;
    }
    this.pendingBack = null;
    this.serial = serial;
    const below = this.stack.lastIndexOf(scene, depth);
    if (below === depth) {
      this.stack.length = depth + 1;
      return;
    }
    if (below >= 0 && below < depth) {
      this.stack.length = below + 1;
      this.ignorePops += 1;
      this.nav.go(below - depth);
      return;
    }
    this.stack.length = depth + 1;
    this.stack.push(scene);
    this.nav.push(this.stack.length - 1);
  }
}

// The browser's own history, entries marked with their depth.
export function browserNav(win = globalThis) {
  return {
    push: (depth) => win.history.pushState({ zenvor: depth }, ''),
    replace: (depth) => win.history.replaceState({ zenvor: depth }, ''),
    go: (delta) => { if (delta !== 0) win.history.go(delta); },
  };
}
