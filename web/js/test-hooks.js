// Hooks for the browser flow runner, present only on a page opened with ?test=1:
// a queue of camera pictures standing in for the camera (the flow's `camera` step),
// and the core's last tree. Frames from the pictures take the camera's own road
// (a MediaStream into a video element), so nothing after getUserMedia differs.

const FPS = 30;

async function pictureStream(urls) {
  const images = await Promise.all(urls.map(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    return img;
  }));
  const canvas = document.createElement('canvas');
  canvas.width = images[0].naturalWidth;
  canvas.height = images[0].naturalHeight;
  const ctx = canvas.getContext('2d');
  const stream = canvas.captureStream(0);
  const [track] = stream.getVideoTracks();
  let i = 0;
  const draw = () => {
    if (track.readyState === 'ended') {
      clearInterval(timer);
      return;
    }
    const img = images[i % images.length];
    i += 1;
    ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
    track.requestFrame();
  };
  const timer = setInterval(draw, 1000 / FPS);
  draw();
  return stream;
}

export function installTestHooks(win, state) {
  let queue = [];
  win.zenvorTest = {
    // sources: the next cameras read these in turn, the last staying for every camera
    // after them. A source is a list of picture URLs (played in a loop) or
    // { fake: PATH }: the browser's own fake camera, pointed at that Y4M file first
    // through the runner's window.zenvorFakeCamera(PATH), or { missing: PATH }: a
    // camera that is not there.
    cameraQueue(sources) {
      queue = sources.filter((s) => (Array.isArray(s) && s.length > 0) || (s && (typeof s.fake === 'string' || s.missing)));
    },
    cameraQueueLeft: () => queue,
    tree: () => state.tree,
    frames: () => state.frames,
    flashing: () => state.flashing(),
    webFrames: () => state.webFrames(),
    // Writes the data folder out, as when the page is hidden, and waits for it.
    settled: () => state.settled(),
    files: (path) => state.files(path),
  };
  return async (constraints) => {
    if (queue.length === 0) return navigator.mediaDevices.getUserMedia(constraints);
    const source = queue.length > 1 ? queue.shift() : queue[0];
    if (source.missing) throw new DOMException(`no camera at ${source.missing}`, 'NotFoundError');
    if (!Array.isArray(source)) {
      if (typeof win.zenvorFakeCamera === 'function') await win.zenvorFakeCamera(source.fake);
      return navigator.mediaDevices.getUserMedia(constraints);
    }
    return pictureStream(source);
  };
}
