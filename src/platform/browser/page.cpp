// The page's platform object, reached from wasm. Each call is a thin EM_JS shim:
// strings cross as UTF-8 pointers, a string answer comes back in memory the core frees.
#include "platform/browser/page.h"

#include <cstdlib>

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, js_camera_open, (int id, int w, int h, int fps, int front), {
  Module.platform.cameraOpen(id, w, h, fps, !!front);
});
// A bool crosses from wasm as a number; the double negation makes it a real JavaScript boolean
// again.
EM_JS(void, js_camera_pause, (int id, int paused), { Module.platform.cameraPause(id, !!paused); });
EM_JS(void, js_camera_torch, (int id, int on), { Module.platform.cameraTorch(id, !!on); });
EM_JS(void, js_camera_close, (int id), { Module.platform.cameraClose(id); });

// The limits cross as doubles, which arrive as plain JavaScript numbers whatever the width of
// long. The strings are copied by UTF8ToString during the call, so the caller's buffers need not
// outlive it. The parts stay JSON text here; nothing in the shim parses them.
EM_JS(void, js_http_send, (int id, const char* method, const char* url, const char* parts,
                           double connectMs, double totalMs, double maxBytes), {
  Module.platform.httpSend(id, UTF8ToString(method), UTF8ToString(url), UTF8ToString(parts),
                           connectMs, totalMs, maxBytes);
});
EM_JS(void, js_http_cancel, (int id), { Module.platform.httpCancel(id); });

EM_JS(int, js_online, (), { return Module.platform.online() ? 1 : 0; });

// A missing key answers 0, which keeps it apart from an empty value: that one still gets a block
// of one byte, for the terminator. The size is counted in UTF-8 bytes, not characters, so "é"
// needs 2 + 1 = 3.
EM_JS(char*, js_pref_get, (const char* key), {
  var v = Module.platform.prefGet(UTF8ToString(key));
  if (v === null || v === undefined) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(void, js_pref_set, (const char* key, const char* value), {
  Module.platform.prefSet(UTF8ToString(key), UTF8ToString(value));
});
EM_JS(void, js_pref_remove, (const char* key), { Module.platform.prefRemove(UTF8ToString(key)); });

// Nothing is returned: how the sealing went is told later, through
// SealedCredentialStore::stored().
EM_JS(void, js_credential_set, (const char* key, const char* value), {
  Module.platform.credentialSet(UTF8ToString(key), UTF8ToString(value));
});
EM_JS(void, js_credential_remove, (const char* key), {
  Module.platform.credentialRemove(UTF8ToString(key));
});

EM_JS(void, js_persist, (), { Module.platform.persist(); });

EM_JS(void, js_vibrate, (int ms), { Module.platform.vibrate(ms); });
EM_JS(void, js_keep_awake, (int on), { Module.platform.keepAwake(!!on); });
EM_JS(void, js_open_url, (const char* url), { Module.platform.openUrl(UTF8ToString(url)); });
// The "| 0" makes an integer of whatever the page gives: 412.7 becomes 412, and undefined becomes
// 0.
EM_JS(int, js_screen_width, (), { return Module.platform.screenWidth() | 0; });
EM_JS(int, js_screen_height, (), { return Module.platform.screenHeight() | 0; });
// Unlike js_pref_get this has no null answer, since a missing orientation becomes "Portrait";
// orientation() relies on that.
EM_JS(char*, js_orientation, (), {
  var v = String(Module.platform.orientation() || "Portrait");
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(void, js_quit, (), { Module.platform.quit(); });

EM_JS(void, js_web_open, (int id), { Module.platform.webOpen(id); });
EM_JS(void, js_web_frame, (int id, int x, int y, int w, int h), { Module.platform.webFrame(id, x, y, w, h); });
EM_JS(void, js_web_load, (int id, const char* url), { Module.platform.webLoad(id, UTF8ToString(url)); });
EM_JS(void, js_web_show, (int id, double s), { Module.platform.webShow(id, s); });
EM_JS(void, js_web_hide, (int id, double s), { Module.platform.webHide(id, s); });
EM_JS(int, js_web_can_go_back, (int id), { return Module.platform.webCanGoBack(id) ? 1 : 0; });
EM_JS(void, js_web_back, (int id), { Module.platform.webBack(id); });
// The page number is the view's count of load answers, so both sides must count loads alike.
EM_JS(void, js_web_forget_before, (int id, int page), { Module.platform.webForgetBefore(id, page); });
EM_JS(void, js_web_close, (int id), { Module.platform.webClose(id); });

// The answer comes later, through BrowserPushClient::availabilityAnswered(), and a token through
// tokenAnswered().
EM_JS(void, js_push_check, (), { Module.platform.pushCheck(); });
EM_JS(void, js_push_subscribe, (), { Module.platform.pushSubscribe(); });

// The pointer arrives as a plain offset into wasm memory, with no length beside it. The size
// follows from four bytes a pixel and no gaps between rows: 640 by 480 is 1,228,800 bytes.
EM_JS(void, js_qr_decode, (int id, const void* rgba, int w, int h), {
  Module.platform.qrDecode(id, rgba, w, h);
});
EM_JS(void, js_qr_close, (int id), { Module.platform.qrClose(id); });
// clang-format on

// A string the page allocated with _malloc, taken over and freed.
std::string Take(char* text) {
    // The text must not be null, so a caller whose shim can answer 0 checks first. The copy is
    // made before the block is freed, and the block must come from _malloc, the same allocator
    // std::free gives back to.
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace

namespace zenvor::browser::page {

void cameraOpen(int id, int width, int height, int fps, bool front) { js_camera_open(id, width, height, fps, front); }
void cameraPause(int id, bool paused) { js_camera_pause(id, paused); }
void cameraTorch(int id, bool on) { js_camera_torch(id, on); }
void cameraClose(int id) { js_camera_close(id); }

void httpSend(int id, const std::string& method, const std::string& url, const std::string& partsJson,
              long connectTimeoutMs, long timeoutMs, long maxBytes) {
    // The c_str() pointers hold only for this call, which is enough because the shim copies the
    // text at once. A double holds whole numbers exactly up to 2 to the 53rd, far above any real
    // timeout or size.
    js_http_send(id, method.c_str(), url.c_str(), partsJson.c_str(), static_cast<double>(connectTimeoutMs),
                 static_cast<double>(timeoutMs), static_cast<double>(maxBytes));
}
void httpCancel(int id) { js_http_cancel(id); }

bool online() { return js_online() != 0; }

std::optional<std::string> prefGet(const std::string& key) {
    char* value = js_pref_get(key.c_str());
    // Null means no such key and must be caught before Take(), which would read through it.
    if (value == nullptr) return std::nullopt;
    return Take(value);
}
void prefSet(const std::string& key, const std::string& value) { js_pref_set(key.c_str(), value.c_str()); }
void prefRemove(const std::string& key) { js_pref_remove(key.c_str()); }

void credentialSet(const std::string& key, const std::string& value) {
    js_credential_set(key.c_str(), value.c_str());
}
void credentialRemove(const std::string& key) { js_credential_remove(key.c_str()); }

// Returns without a result, so the shell does not learn from this call whether the data was
// written.
void persist() { js_persist(); }

void vibrate(int milliseconds) { js_vibrate(milliseconds); }
void keepAwake(bool on) { js_keep_awake(on); }
void openUrl(const std::string& url) { js_open_url(url.c_str()); }
int screenWidth() { return js_screen_width(); }
int screenHeight() { return js_screen_height(); }
// No null check is needed, as the shim returns a string even when the page has no orientation.
std::string orientation() { return Take(js_orientation()); }
void quit() { js_quit(); }

void webOpen(int id) { js_web_open(id); }
void webFrame(int id, int x, int y, int width, int height) { js_web_frame(id, x, y, width, height); }
void webLoad(int id, const std::string& url) { js_web_load(id, url.c_str()); }
void webShow(int id, double seconds) { js_web_show(id, seconds); }
void webHide(int id, double seconds) { js_web_hide(id, seconds); }
bool webCanGoBack(int id) { return js_web_can_go_back(id) != 0; }
void webBack(int id) { js_web_back(id); }
void webForgetBefore(int id, int page) { js_web_forget_before(id, page); }
void webClose(int id) { js_web_close(id); }

void pushCheck() { js_push_check(); }
void pushSubscribe() { js_push_subscribe(); }

// Only the address is passed on; the pixels are not copied on this side.
void qrDecode(int id, const std::uint8_t* rgba, int width, int height) { js_qr_decode(id, rgba, width, height); }
void qrClose(int id) { js_qr_close(id); }

}  // namespace zenvor::browser::page
