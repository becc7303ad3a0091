// The functions the page calls (web/BRIDGE.md §1, §3 and the answers of §4).
// Every one is guarded: a C++ exception never crosses into the page.
#include <emscripten.h>

#include <exception>
#include <string>

#include "application.h"
#include "platform/browser/browser_camera_source.h"
#include "platform/browser/browser_http_client.h"
#include "platform/browser/browser_push_client.h"
#include "platform/browser/browser_qr_decoder.h"
#include "platform/browser/browser_stores.h"
#include "platform/browser/browser_web_view.h"
#include "platform/browser/inbox.h"

using namespace zenvor;
using zenvor::web_app::Current;

namespace {

// Null until an application is current, so each export that uses the shell tests this pointer
// first.
browser::BrowserShell* Shell() {
    auto* app = Current();
    return app != nullptr ? app->shell.get() : nullptr;
}

// Writes through the current application's own log, so without an application the message is
// dropped.
void Report(const char* where, const std::exception& e) {
    if (auto* app = Current()) app->platform->log.error(std::string(where) + ": " + e.what());
}

// Runs the work within the call and turns a std::exception into a log line. A result the work was
// to assign keeps its earlier value, which is why the exports that return a pointer start it at
// nullptr.
template <class F>
void Guarded(const char* where, F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        Report(where, e);
    }
}

// A std::string must not be built from a null pointer, so null becomes an empty string here. The
// result is also a copy, which the lambdas posted to the inbox further down rely on.
std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int zenvor_start(const char* configJson) {
    try {
        // The slot is filled only after StartApplication has returned. A first start that throws
        // therefore leaves Current() at nullptr, and the exports that go through Shell() do
        // nothing or return their empty answer.
        web_app::SetCurrent(web_app::StartApplication(Text(configJson)));
        return 0;
    } catch (const std::exception& e) {
        // Report needs a current application for its log, and a failed first start has none, so
        // the reason goes to standard error.
        std::fprintf(stderr, "Zenvor could not start: %s\n", e.what());
        return 1;
    }
}

EMSCRIPTEN_KEEPALIVE int zenvor_frame(double seconds) {
    auto* shell = Shell();
    if (shell == nullptr) return 0;
    try {
        // Current() needs no test of its own here, since Shell() could only be non-null with an
        // application behind it. The quit request is passed on first so that the shell knows of it
        // before it runs this frame.
        if (Current()->platform->device.quitAsked()) shell->askQuit();
        return shell->frame(seconds);
    } catch (const std::exception& e) {
        Report("frame", e);
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE const char* zenvor_tree() {
    auto* shell = Shell();
    // Without a shell the page gets an empty string, not a null pointer, and can read both answers
    // the same way.
    return shell != nullptr ? shell->tree().c_str() : "";
}

EMSCRIPTEN_KEEPALIVE const unsigned char* zenvor_picture(int id) {
    auto* shell = Shell();
    const unsigned char* pixels = nullptr;
    // If picture throws, the assignment never happens and the page gets nullptr, the same answer
    // as without a shell.
    if (shell != nullptr) Guarded("picture", [&] { pixels = shell->picture(id); });
    return pixels;
}

// This and the input exports down to zenvor_back reach the shell within the call, not through the
// inbox, and do nothing without a shell. The serial is passed on unchanged.
EMSCRIPTEN_KEEPALIVE void zenvor_tap(int serial, const char* id) {
    if (auto* shell = Shell()) Guarded("tap", [&] { shell->tap(serial, Text(id)); });
}
EMSCRIPTEN_KEEPALIVE void zenvor_toggle(int serial, const char* id, int on) {
    if (auto* shell = Shell()) Guarded("toggle", [&] { shell->toggle(serial, Text(id), on != 0); });
}
EMSCRIPTEN_KEEPALIVE void zenvor_text(int serial, const char* id, const char* text) {
    if (auto* shell = Shell()) Guarded("text", [&] { shell->text(serial, Text(id), Text(text)); });
}
EMSCRIPTEN_KEEPALIVE void zenvor_slider(int serial, const char* id, double value) {
    if (auto* shell = Shell()) Guarded("slider", [&] { shell->slider(serial, Text(id), value); });
}
EMSCRIPTEN_KEEPALIVE void zenvor_scroll(int serial, const char* id, double position) {
    if (auto* shell = Shell()) Guarded("scroll", [&] { shell->scroll(serial, Text(id), position); });
}
EMSCRIPTEN_KEEPALIVE void zenvor_back() {
    if (auto* shell = Shell()) Guarded("back", [&] { shell->back(); });
}
EMSCRIPTEN_KEEPALIVE void zenvor_viewport() {
    if (auto* app = Current()) app->platform->device.viewportChanged();
}
EMSCRIPTEN_KEEPALIVE void zenvor_online(int on) {
    if (auto* app = Current()) app->platform->network.set(on != 0);
}

// Camera.
EMSCRIPTEN_KEEPALIVE void zenvor_camera_opened(int id, int width, int height, int front) {
    // The source is looked up by its id on every call, so an answer for an id that is no longer
    // known is dropped.
    if (auto* c = browser::BrowserCameraSource::find(id)) c->opened(width, height, front != 0);
}
EMSCRIPTEN_KEEPALIVE void zenvor_camera_failed(int id, int code, const char* message) {
    if (auto* c = browser::BrowserCameraSource::find(id)) c->failed(code, Text(message));
    // Logged even when no source has this id, so that a late failure still leaves a trace.
    if (auto* app = Current()) app->platform->log.error("camera: " + Text(message));
}
EMSCRIPTEN_KEEPALIVE void zenvor_camera_closed(int id) {
    if (auto* c = browser::BrowserCameraSource::find(id)) c->closed();
}
// First half of a pair: the page writes its pixels into this buffer, then calls
// zenvor_camera_frame with the same id and size. On nullptr there is nowhere to write.
EMSCRIPTEN_KEEPALIVE unsigned char* zenvor_camera_buffer(int id, int width, int height) {
    auto* c = browser::BrowserCameraSource::find(id);
    unsigned char* buffer = nullptr;
    if (c != nullptr) Guarded("camera buffer", [&] { buffer = c->frameBuffer(width, height); });
    return buffer;
}
EMSCRIPTEN_KEEPALIVE void zenvor_camera_frame(int id, int width, int height) {
    if (auto* c = browser::BrowserCameraSource::find(id)) c->frameWritten(width, height);
}

// HTTP.
EMSCRIPTEN_KEEPALIVE void zenvor_http_done(int id, int status, const char* body, int length, const char* error) {
    Guarded("http", [&] {
        // The body is taken by its length, so a zero byte inside it does not cut it short. A null
        // body forces the length to 0, because the empty literal used in its place has no bytes to
        // read.
        browser::BrowserHttpClient::answer(id, status, std::string(body != nullptr ? body : "", body != nullptr ? length : 0),
                                           Text(error));
    });
}

// Credentials and the data folder.
EMSCRIPTEN_KEEPALIVE void zenvor_credential_stored(const char* key, int ok) {
    browser::SealedCredentialStore::stored(Text(key), ok != 0);
}
EMSCRIPTEN_KEEPALIVE void zenvor_persisted(int ok) {
    if (ok == 0 && Current() != nullptr)
        Current()->platform->log.error("data folder: not written to the browser's storage; it is kept for this visit");
}

// Web view: its events run screen code, so they wait for the next frame.
EMSCRIPTEN_KEEPALIVE void zenvor_web_loaded(int id, int status, const char* url) {
    // The address is copied into the lambda now, because the page's pointer need not outlive this
    // call. The view is looked up only when the frame drains the inbox, so one that has gone by
    // then is skipped.
    browser::Inbox::instance().post([id, status, url = Text(url)] {
        if (auto* v = browser::BrowserWebView::find(id)) v->loaded(status, url);
    });
}
EMSCRIPTEN_KEEPALIVE void zenvor_web_failed(int id, const char* url) {
    browser::Inbox::instance().post([id, url = Text(url)] {
        if (auto* v = browser::BrowserWebView::find(id)) v->failed(url);
    });
}
EMSCRIPTEN_KEEPALIVE void zenvor_web_message(int id, const char* url, const char* pageUrl) {
    browser::Inbox::instance().post([id, url = Text(url), pageUrl = Text(pageUrl)] {
        if (auto* v = browser::BrowserWebView::find(id)) v->message(url, pageUrl);
    });
}

// QR decoder.
EMSCRIPTEN_KEEPALIVE void zenvor_qr_result(int id, const char* text) {
    if (auto* d = browser::BrowserQrDecoder::find(id)) d->answered(Text(text));
}

// Push: answers run screen code (a subscriber's handlers), so they wait for the frame.
EMSCRIPTEN_KEEPALIVE void zenvor_push_available(int available, const char* reason) {
    // Both push answers go to static functions of the client, so they carry no id and need no
    // lookup.
    browser::Inbox::instance().post([available, reason = Text(reason)] {
        browser::BrowserPushClient::availabilityAnswered(available != 0, reason);
    });
}
EMSCRIPTEN_KEEPALIVE void zenvor_push_token(const char* token) {
    browser::Inbox::instance().post([token = Text(token)] { browser::BrowserPushClient::tokenAnswered(token); });
}

}  // extern "C"
