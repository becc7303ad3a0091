#pragma once
// The calls the core makes into the page's JavaScript (Module.platform), one C++
// function per call of web/BRIDGE.md §4. Asynchronous answers come back through
// the exported zenvor_* functions (exports.cpp), always from a later task.
#include <cstdint>
#include <optional>
#include <string>

namespace zenvor::browser::page {

// Camera (§4.1).
void cameraOpen(int id, int width, int height, int fps, bool front);
void cameraPause(int id, bool paused);
void cameraTorch(int id, bool on);
void cameraClose(int id);

// HTTP (§4.2); `partsJson` is "" for a GET.
void httpSend(int id, const std::string& method, const std::string& url, const std::string& partsJson,
              long connectTimeoutMs, long timeoutMs, long maxBytes);
void httpCancel(int id);

// Network status (§4.3).
bool online();

// Preferences in localStorage (§4.4).
std::optional<std::string> prefGet(const std::string& key);
void prefSet(const std::string& key, const std::string& value);
void prefRemove(const std::string& key);

// Sealed credentials (§4.5).
void credentialSet(const std::string& key, const std::string& value);
void credentialRemove(const std::string& key);

// The data folder written to IndexedDB (§4.6).
void persist();

// Device (§4.7).
void vibrate(int milliseconds);
void keepAwake(bool on);
void openUrl(const std::string& url);
int screenWidth();
int screenHeight();
std::string orientation();
void quit();

// Web view (§4.9).
void webOpen(int id);
void webFrame(int id, int x, int y, int width, int height);
void webLoad(int id, const std::string& url);
void webShow(int id, double seconds);
void webHide(int id, double seconds);
bool webCanGoBack(int id);
void webBack(int id);
// Back stops at the page of the view's `page`-th load answer (1 = the first).
void webForgetBefore(int id, int page);
void webClose(int id);

// Push (§4.10): answered by zenvor_push_available and zenvor_push_token.
void pushCheck();
void pushSubscribe();

// QR decoder (§4.11): the RGBA bytes at `rgba` are copied during the call.
void qrDecode(int id, const std::uint8_t* rgba, int width, int height);
void qrClose(int id);

}  // namespace zenvor::browser::page
