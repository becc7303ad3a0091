// The page's platform object for the tests under Node: it records every call, so a
// test can ask what the core said to the page, and answers the synchronous ones.
// The test program reads its environment (the fixture's folder) through getenv.
Module.preRun = [function () { Object.assign(ENV, process.env); }];
Module.platform = {
  calls: [],
  prefs: {},
  online: () => true,
  screenWidth: () => 1080,
  screenHeight: () => 1920,
  orientation: () => "Portrait",
  prefGet: (k) => (k in Module.platform.prefs ? Module.platform.prefs[k] : null),
  prefSet: (k, v) => { Module.platform.prefs[k] = v; },
  prefRemove: (k) => { delete Module.platform.prefs[k]; },
  canGoBack: false,
  webCanGoBack: () => Module.platform.canGoBack,
};
for (const name of ["cameraOpen", "cameraPause", "cameraTorch", "cameraClose", "httpSend", "httpCancel",
                    "credentialSet", "credentialRemove", "persist", "vibrate", "keepAwake", "openUrl", "quit",
                    "webOpen", "webFrame", "webLoad", "webShow", "webHide", "webBack", "webForgetBefore", "webClose",
                    "qrDecode", "qrClose", "pushCheck", "pushSubscribe"]) {
  Module.platform[name] = (...args) => { Module.platform.calls.push([name, ...args]); };
}
