#pragma once
// --upload: looks the test up by its QR code on the main server before reading,
// then posts every read sheet as the scanning screen does and reports the answer.
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "catalogue/qr/lookup_request.h"
#include "platform/http.h"
#include "platform/stores/user_folders.h"
#include "scan/reader/read_sheet.h"
#include "platform/stores/system_random.h"
#include "platform/stores/system_clock.h"
#include "outbox/outbox.h"
#include "outbox/upload_request.h"
#include "scan_input.h"

namespace zenvor::cli {

struct UploadOptions {
    bool upload = false;  // --upload: look up, then send every read sheet
    std::string qr;       // --qr: the book's QR text, naming the test
    std::string server;   // --server: main server base address; empty: the settings' one
    std::string token;    // --token: "-" reads the sign-in token from standard input;
                          // empty: $ZENVOR_TOKEN, else the stored "token"
    std::string outbox;   // --outbox: the outbox file; empty: outbox.sqlite in the user's data folder
};

void AddUploadOptions(CLI::App& app, UploadOptions& options);

// The first line of `in` without surrounding blanks; nothing when it is empty.
std::optional<std::string> ReadToken(std::istream& in);

// The flag's token, else $ZENVOR_TOKEN, else what `stored` finds; empty when none.
std::string ResolveToken(const std::string& flag, const EnvLookup& env,
                         const std::function<std::optional<std::string>()>& stored);

// One lookup and one upload over `http`, waiting for each to finish. `error`, when
// given, receives the transport or HTTP error text (empty when there was none).
LookupReply LookUpTest(HttpClient& http, const std::string& server, const std::string& code,
                       const std::string& token, std::string* error = nullptr);
outbox::UploadReply UploadReading(HttpClient& http, const std::string& server,
                                const std::string& token, const std::string& code,
                                const scan::SheetReading& reading, std::string* error = nullptr);

// The output line with the upload's answer: a JSON line gains
// "upload": {"ok": bool, "message": "..."} ("waiting": true when the result waits for
// the network), a text line ", upload ok: ...", ", upload waiting: ..." or
// ", upload failed: ...".
std::string WithUploadJson(const std::string& jsonLine, const outbox::UploadReply& reply,
                           bool waiting = false);
std::string WithUploadText(const std::string& textLine, const outbox::UploadReply& reply,
                           bool waiting = false);

// What became of one result: stored by the server, kept in the outbox until the
// network is back, or refused by the server (kept too, but a run with it fails).
enum class UploadFate { Stored, Waiting, Refused };

class Uploader {
public:
    // Resolves server and token, looks the test up and sets the key and type in
    // `read` unless --key / --type were given, then sends what earlier runs left in
    // the outbox. When the server does not answer the lookup and --key was given, the
    // sheets are graded with it and every result waits in the outbox (offline).
    // Nothing, after a message on `err`, when the lookup fails otherwise or the outbox
    // cannot be opened.
    static std::optional<Uploader> Start(const CLI::App& app, const UploadOptions& options,
                                         scan::ReadOptions& read, std::ostream& err);

    // Keeps a read sheet in the outbox, sends it (unless offline) and appends the
    // answer to its output line. A sheet that is not stored stays in the outbox.
    UploadFate send(const ScanOutcome& outcome, bool json, std::string& line);

    // After the run: how many results wait for the network, when any of this run do.
    void sayWhatWaits(std::ostream& err);

private:
    Uploader(std::shared_ptr<HttpClient> http, std::string server, std::string token,
             std::string code, std::unique_ptr<outbox::Outbox> outbox, bool offline);
    std::shared_ptr<HttpClient> http_;
    std::unique_ptr<outbox::Outbox> outbox_;
    SystemClock clock_;
    std::unique_ptr<SystemRandom> random_ = std::make_unique<SystemRandom>();  // upload ids
    std::string server_;
    std::string token_;
    std::string code_;
    bool offline_ = false;         // the server did not answer the lookup: nothing is sent
    int waitingFromThisRun_ = 0;   // results of this run kept for the network
};

}  // namespace zenvor::cli
