// Cameras through getUserMedia: the back camera unless the core asks for the front
// one, each new video frame drawn into a canvas and copied once into the buffer the
// core gives in wasm memory, the torch where the track offers it.

export const CameraError = { NoApi: 1, Refused: 2, NoCamera: 3, Other: 4 };

export function cameraErrorCode(error) {
  const name = error && error.name;
  if (name === 'NotAllowedError' || name === 'SecurityError') return CameraError.Refused;
  if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'DevicesNotFoundError') return CameraError.NoCamera;
  return CameraError.Other;
}

export function constraintsFor(width, height, fps, front) {
  return {
    audio: false,
    video: {
      facingMode: { ideal: front ? 'user' : 'environment' },
      width: { ideal: width },
      height: { ideal: height },
      frameRate: { ideal: fps },
    },
  };
}

// core: opened(id, w, h, front), failed(id, code, message), closed(id),
// buffer(id, w, h) -> byte offset in wasm memory or 0, heap() -> Uint8Array, frame(id, w, h).
// streamFor(constraints) gives the MediaStream (the test hook may stand in for the camera).
export class Cameras {
  constructor(core, streamFor) {
    this.core = core;
    this.streamFor = streamFor;
    this.cams = new Map();
  }

  async open(id, width, height, fps, front) {
    const cam = { id, front: Boolean(front), paused: false, fresh: false, stream: null, video: null, canvas: null, ctx: null };
    this.cams.set(id, cam);
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
      setTimeout(() => this.fail(cam, CameraError.NoApi, 'this page gets no camera (it needs https:// or localhost)'), 0);
      return;
    }
    try {
      cam.stream = await this.streamFor(constraintsFor(width, height, fps, front));
      if (this.cams.get(id) !== cam) return this.stopTracks(cam);  // closed meanwhile
      const video = document.createElement('video');
      video.muted = true;
      video.playsInline = true;
      video.srcObject = cam.stream;
      cam.video = video;
      await video.play();
      if (!(video.videoWidth > 0)) await new Promise((r) => video.addEventListener('loadedmetadata', r, { once: true }));
      if (this.cams.get(id) !== cam) return this.stopTracks(cam);
      this.watchFrames(cam);
      const settings = cam.stream.getVideoTracks()[0]?.getSettings?.() || {};
      const facingFront = settings.facingMode ? settings.facingMode === 'user' : cam.front;
      this.core.opened(id, video.videoWidth, video.videoHeight, facingFront);
    } catch (e) {
      this.fail(cam, cameraErrorCode(e), `${e && e.name ? e.name : 'error'}: ${e && e.message ? e.message : e}`);
    }
  }

  fail(cam, code, message) {
    this.stopTracks(cam);
    if (this.cams.get(cam.id) === cam) this.cams.delete(cam.id);
    this.core.failed(cam.id, code, message);
  }

  watchFrames(cam) {
    const video = cam.video;
    if (typeof video.requestVideoFrameCallback === 'function') {
      const next = () => video.requestVideoFrameCallback(() => {
        cam.fresh = true;
        if (this.cams.get(cam.id) === cam) next();
      });
      next();
    } else {
      let last = -1;
      cam.poll = () => {
        if (video.currentTime !== last) {
          last = video.currentTime;
          cam.fresh = true;
        }
      };
    }
  }

  // Before each core frame: every new frame into wasm.
  pump() {
    for (const cam of this.cams.values()) {
      if (!cam.video || cam.paused) continue;
      if (cam.poll) cam.poll();
      if (!cam.fresh) continue;
      cam.fresh = false;
      const w = cam.video.videoWidth;
      const h = cam.video.videoHeight;
      if (!(w > 0 && h > 0)) continue;
      if (!cam.canvas) {
        cam.canvas = document.createElement('canvas');
        cam.ctx = cam.canvas.getContext('2d', { willReadFrequently: true, alpha: false });
      }
      if (cam.canvas.width !== w || cam.canvas.height !== h) {
        cam.canvas.width = w;
        cam.canvas.height = h;
      }
      cam.ctx.drawImage(cam.video, 0, 0, w, h);
      const pixels = cam.ctx.getImageData(0, 0, w, h).data;
      const at = this.core.buffer(cam.id, w, h);
      if (!at) continue;
      this.core.heap().set(pixels, at);  // the one copy into wasm
      this.core.frame(cam.id, w, h);
    }
  }

  pause(id, paused) {
    const cam = this.cams.get(id);
    if (!cam) return;
    cam.paused = Boolean(paused);
    if (cam.video) {
      if (cam.paused) cam.video.pause();
      else cam.video.play().catch(() => {});
    }
  }

  async torch(id, on) {
    const cam = this.cams.get(id);
    const track = cam && cam.stream && cam.stream.getVideoTracks()[0];
    if (!track || typeof track.getCapabilities !== 'function' || !track.getCapabilities().torch) return;
    try {
      await track.applyConstraints({ advanced: [{ torch: Boolean(on) }] });
    } catch {
      // the torch is offered but refused: the frames go on without it
    }
  }

  close(id) {
    const cam = this.cams.get(id);
    if (!cam) return;
    this.cams.delete(id);
    this.stopTracks(cam);
    setTimeout(() => this.core.closed(id), 0);
  }

  stopTracks(cam) {
    if (cam.stream) for (const t of cam.stream.getTracks()) t.stop();
    if (cam.video) cam.video.srcObject = null;
  }
}
