// What a screen may ask of the phone: a vibration, the screen kept awake, another
// tab, the screen's size and orientation.

export function orientationName(type, width, height) {
  switch (type) {
    case 'portrait-primary': return 'Portrait';
    case 'portrait-secondary': return 'PortraitUpsideDown';
    case 'landscape-primary': return 'LandscapeLeft';
    case 'landscape-secondary': return 'LandscapeRight';
    default: return width > height ? 'LandscapeLeft' : 'Portrait';
  }
}

export class Device {
  constructor({ flash, log = () => {} }) {
    this.flashElement = flash;
    this.log = log;
    this.wakeLock = null;
    this.wantAwake = false;
    document.addEventListener('visibilitychange', () => {
      // A wake lock ends when the page is hidden; take it again on return.
      if (document.visibilityState === 'visible' && this.wantAwake) this.takeWakeLock();
    });
  }

  vibrate(ms) {
    let done = false;
    try {
      done = typeof navigator.vibrate === 'function' && navigator.vibrate(ms);
    } catch {
      done = false;
    }
    if (!done) this.flash();
  }

  // The vibration stand-in: the border flashes for a moment.
  flash() {
    const el = this.flashElement;
    if (!el) return;
    el.classList.remove('on');
    void el.offsetWidth;  // restarts the animation
    el.classList.add('on');
  }

  flashing() {
    const el = this.flashElement;
    return Boolean(el && el.getAnimations && el.getAnimations().some((a) => a.playState === 'running'));
  }

  keepAwake(on) {
    this.wantAwake = on;
    if (on) this.takeWakeLock();
    else if (this.wakeLock) {
      this.wakeLock.release().catch(() => {});
      this.wakeLock = null;
    }
  }

  async takeWakeLock() {
    if (!navigator.wakeLock || this.wakeLock) return;
    try {
      this.wakeLock = await navigator.wakeLock.request('screen');
      this.wakeLock.addEventListener('release', () => { this.wakeLock = null; });
    } catch (e) {
      this.log(`keep awake: refused (${e && e.name ? e.name : e})`);
    }
  }

  openUrl(url) {
    window.open(url, '_blank', 'noopener');
  }

  screenWidth() {
    return Math.round(window.innerWidth * (window.devicePixelRatio || 1));
  }

  screenHeight() {
    return Math.round(window.innerHeight * (window.devicePixelRatio || 1));
  }

  orientation() {
    const type = screen.orientation && screen.orientation.type;
    return orientationName(type, window.innerWidth, window.innerHeight);
  }
}
