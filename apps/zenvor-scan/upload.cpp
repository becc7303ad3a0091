/*
 * Takes a run from the upload options to one reported answer for each sheet. Uploader::Start
 * settles the server address and the token, looks the test up, fills in the answer key and type
 * for the reader, and opens the outbox before any sheet is sent. Uploader::send then writes each
 * result to the outbox first and posts it second, so the outbox holds whatever the server has not
 * confirmed. When the lookup got no answer but a key was given, the same path runs offline and
 * stops after the outbox write. The WithUpload functions only rewrite the output line.
 */
#include "upload.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <random>

#include <nlohmann/json.hpp>

#include "catalogue/database_location.h"
#include "outbox/outbox_sender.h"

#include "platform/net/block_until_done.h"
#include "platform/net/curl_http_client.h"
#include "platform/stores/spd_log.h"
#include "platform/stores/stored_preferences.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor::cli {
namespace {

// The api path every main-server request starts with, from the state's own value.
std::string ApiPath() { return MyData{}.apiUrl; }

// The address is later joined to ApiPath() by plain concatenation, so any slashes at its end go
// first: "host//" becomes "host". An address made only of slashes becomes empty.
std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

// The parser keeps references to the fields of `options` and fills them while parsing, so the
// object must outlive the parse.
void AddUploadOptions(CLI::App& app, UploadOptions& options) {
    CLI::Option* qr = app.add_option("--qr", options.qr, "the book's QR text naming the test");
    // needs(qr) makes the parser reject --upload without --qr, which is why Start uses options.qr
    // without asking whether it was given. --qr alone is accepted.
    app.add_flag("--upload", options.upload,
                 "look the test up by --qr on the main server, then send every read sheet; with "
                 "--key, a server that does not answer leaves the results in the outbox")
        ->needs(qr);
    app.add_option("--server", options.server,
                   "main server base address (default: the settings' mainUrl)");
    app.add_option("--token", options.token,
                   "\"-\": read the sign-in token from standard input "
                   "(default: $ZENVOR_TOKEN, else the stored one)");
    app.add_option("--outbox", options.outbox,
                   "file of results still to send (default: outbox.sqlite in the data folder)");
}

// Only the first line counts: if it is blank, the result is nothing even when a token follows on
// the second. Input of "  abc \r\n" gives "abc", since getline drops the newline and the loop
// below takes the carriage return and the space.
std::optional<std::string> ReadToken(std::istream& in) {
    std::string line;
    std::getline(in, line);
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    const auto first = std::find_if_not(line.begin(), line.end(), blank);
    line.erase(line.begin(), first);
    if (line.empty()) return std::nullopt;
    return line;
}

// `stored` is a function, not a value, so its lookup costs nothing when an earlier source has a
// token. An environment variable that is set but empty counts as unset and falls through to
// `stored`.
std::string ResolveToken(const std::string& flag, const EnvLookup& env,
                         const std::function<std::optional<std::string>()>& stored) {
    if (!flag.empty()) return flag;
    if (auto v = env("ZENVOR_TOKEN"); v && !v->empty()) return *v;
    return stored().value_or("");
}

LookupReply LookUpTest(HttpClient& http, const std::string& server, const std::string& code,
                       const std::string& token, std::string* error) {
    auto call = http.send(BuildTestLookup(TestLookupUrl(server, ApiPath()), code, token));
    const HttpResponse& response = blockUntilDone(http, *call);
    // Written on success as well, so text from an earlier call does not linger in the caller's
    // string.
    if (error != nullptr) *error = response.error;
    return InterpretLookupReply(response);
}

// Posts straight to the server without touching an outbox, so a failed call leaves nothing behind
// to retry. Uploader::send is the path that keeps the result.
outbox::UploadReply UploadReading(HttpClient& http, const std::string& server,
                                const std::string& token, const std::string& code,
                                const scan::SheetReading& r, std::string* error) {
    // The values are matched by position, so their order must follow the fields of ResultUpload.
    // Uploader::send builds the same list; change both together.
    const outbox::ResultUpload values{r.answers.dogru,   r.answers.yanlis, r.answers.bos,
                                    r.answers.net,     r.answers.puan,   r.answers.answers,
                                    r.studentNo};
    auto call = http.send(outbox::BuildResultUpload(server + ApiPath(), token, code, values));
    const HttpResponse& response = blockUntilDone(http, *call);
    if (error != nullptr) *error = response.error;
    return outbox::InterpretUploadReply(response);
}

// The ordered type keeps the line's existing keys in their order and puts a new "upload" last:
// {"a":1} becomes {"a":1,"upload":{...}}. A line that is not valid JSON makes parse throw.
std::string WithUploadJson(const std::string& jsonLine, const outbox::UploadReply& reply,
                           bool waiting) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(jsonLine);
    nlohmann::ordered_json upload;
    upload["ok"] = reply.outcome == outbox::UploadReply::Outcome::Stored;
    if (waiting) upload["waiting"] = true;
    upload["message"] = reply.message;
    j["upload"] = std::move(upload);
    // The message can carry text from the server, and dump would by default throw on invalid
    // UTF-8; `replace` substitutes the bad bytes instead. The indent of -1 keeps the output on a
    // single line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string WithUploadText(const std::string& textLine, const outbox::UploadReply& reply,
                           bool waiting) {
    // A stored reply wins over `waiting`. A refusal arrives with `waiting` false and so reads as
    // "upload failed".
    const bool ok = reply.outcome == outbox::UploadReply::Outcome::Stored;
    return textLine + (ok ? ", upload ok: " : waiting ? ", upload waiting: " : ", upload failed: ") +
           reply.message;
}

// `outbox` must not be null, because send and sayWhatWaits use it unchecked; Start returns before
// this point when the outbox could not be opened.
Uploader::Uploader(std::shared_ptr<HttpClient> http, std::string server, std::string token,
                   std::string code, std::unique_ptr<outbox::Outbox> outbox, bool offline)
    : http_(std::move(http)), outbox_(std::move(outbox)),
      server_(std::move(server)), token_(std::move(token)), code_(std::move(code)), offline_(offline) {}

namespace {

// The token from --token -, $ZENVOR_TOKEN or the stored preferences; nothing, after
// a message, when --token is given wrong.
std::optional<std::string> TokenFor(const UploadOptions& options, const EnvLookup& env, Log& log,
                                    std::ostream& err) {
    // A token on the command line would show in the process list and the shell's
    // history, so the flag only says where to read it from; the value is never echoed.
    std::string given;
    // An empty --token counts as no flag, so the environment and the stored token still apply. A
    // "-" with nothing to read ends the run instead of falling back to them.
    if (!options.token.empty()) {
        if (options.token != "-") {
            err << "zenvor-scan: --token takes only \"-\" and reads the token from standard input\n";
            return std::nullopt;
        }
        const auto read = ReadToken(std::cin);
        if (!read) {
            err << "zenvor-scan: --token -: no token on standard input\n";
            return std::nullopt;
        }
        given = *read;
    }
    // The stored preferences are opened only when neither flag nor environment has a token.
    return ResolveToken(given, env, [&log] { return openDefaultPreferences(log)->get("token"); });
}

void SayWhyTheLookupFailed(const UploadOptions& options, const LookupReply& found,
                           const std::string& error, const std::string& token, std::ostream& err) {
    err << "zenvor-scan: test lookup for \"" << options.qr << "\" failed: " << found.message
        << (error.empty() ? "" : " (" + error + ")") << "\n";
    // Start reaches this with Failed only when --key was absent, since with a key it goes on
    // offline. For other outcomes a key would not help, so the hint is left out.
    if (found.outcome == LookupReply::Outcome::Failed)
        err << "zenvor-scan: with --key (and --type) the sheets are read and graded anyway, "
               "and their results wait in the outbox until the server answers\n";
    if (token.empty())
        err << "zenvor-scan: no sign-in token was given: pipe one in with --token -, set "
               "ZENVOR_TOKEN, or sign in with the app once (zenvor-server --token-file FILE "
               "writes one for the tools)\n";
}

std::unique_ptr<outbox::Outbox> OpenOutbox(const UploadOptions& options, const EnvLookup& env,
                                         std::ostream& err) {
    // Worked out before the try block so that the error message can name the file.
    const std::filesystem::path file =
        options.outbox.empty() ? outbox::OutboxFile(UserDataFolder(env)) : std::filesystem::path(options.outbox);
    try {
        return std::make_unique<outbox::Outbox>(file);
    } catch (const std::exception& e) {
        err << "zenvor-scan: cannot open the outbox " << file.string() << ": " << e.what() << "\n";
        return nullptr;
    }
}

// Sends what earlier runs left in the outbox and says how it went.
void SendEarlierResults(outbox::Outbox& outbox, HttpClient& http, const std::string& server,
                        const std::string& token, std::ostream& err) {
    // Counted before the drain, because stored results leave the outbox and a later count would no
    // longer say how many there were at the start.
    const int left = outbox.count();
    if (left == 0) return;
    // A refused result stays in the outbox (a session may have run out): say which.
    const auto onReply = [&err](const outbox::PendingUpload& p, const outbox::UploadReply& reply,
                                const HttpResponse&) {
        if (reply.outcome == outbox::UploadReply::Outcome::Refused)
            err << "zenvor-scan: outbox: the result of student " << p.result.ogrenci_no << " for "
                << p.code << " was refused: " << reply.message << "\n";
    };
    // No arrival check: the command line has no device whose result list it could ask.
    const outbox::DrainReport sent =
        outbox::DrainOutbox(outbox, http, {server + ApiPath(), token, {}}, onReply);
    err << "zenvor-scan: outbox: " << left << " results left by earlier runs, " << sent.stored
        << " stored, " << sent.refused << " refused, " << sent.stillWaiting << " still waiting\n";
}

}  // namespace

// `read` is changed only after a successful lookup, and the outbox is opened only once the run is
// certain to go on, so a failed lookup leaves both as they were.
std::optional<Uploader> Uploader::Start(const CLI::App& app, const UploadOptions& options,
                                        scan::ReadOptions& read, std::ostream& err) {
    SpdLog log(SpdLogOptions{{}, /*quiet=*/true});
    const EnvLookup env = processEnvironment();
    const Settings settings = loadSettings(env, log);
    const std::string server = WithoutTrailingSlash(options.server.empty() ? settings.mainUrl
                                                                           : options.server);
    const std::optional<std::string> token = TokenFor(options, env, log, err);
    // Nothing here means --token was misused. An empty token is not an error at this point: the
    // lookup is tried with it, and the missing sign-in is mentioned only if that fails.
    if (!token) return std::nullopt;

    HttpOptions http;
    http.connectTimeoutMs = settings.httpConnectTimeoutMs;
    http.totalTimeoutMs = settings.httpTimeoutMs;
    auto client = std::make_shared<CurlHttpClient>(http);

    std::string error;
    const LookupReply found = LookUpTest(*client, server, options.qr, *token, &error);
    // With the key at hand the sheets need no server to be graded: the results wait.
    const bool offline = found.outcome == LookupReply::Outcome::Failed && app.count("--key") > 0;
    // Failed with --key is the one unsuccessful outcome that goes on. Any other outcome besides
    // Found ends the run, even when a key was given.
    if (found.outcome != LookupReply::Outcome::Found && !offline) {
        SayWhyTheLookupFailed(options, found, error, *token, err);
        return std::nullopt;
    }
    if (offline) {
        err << "zenvor-scan: the main server did not answer the test lookup for \"" << options.qr
            << "\" (" << (error.empty() ? found.message : error) << "); the sheets are graded with --key"
            << (app.count("--type") ? "" : " and no penalty for wrong answers (--type 0)")
            << ", and their results wait in the outbox for the network\n";
    } else {
        // Key and type are decided separately, so a given --key can be combined with the server's
        // type. Counting the options tells a given value from a default; both must be registered
        // on `app`, or count throws.
        if (app.count("--key") == 0) read.key = found.test.answers;
        if (app.count("--type") == 0) read.type = found.test.type;
        err << "zenvor-scan: test " << found.test.test_no << " \"" << found.test.title1 << " / "
            << found.test.title2 << "\", " << found.test.answers.size() << " questions, type "
            << found.test.type << "\n";
    }
    std::unique_ptr<outbox::Outbox> outbox = OpenOutbox(options, env, err);
    if (!outbox) return std::nullopt;
    // Runs before this run adds results of its own, so everything in the outbox really is from
    // earlier runs. Offline it is skipped, as the server has just failed to answer.
    if (!offline) SendEarlierResults(*outbox, *client, server, *token, err);
    // The client is moved only here, after the lookup and the drain have used it.
    return Uploader(std::move(client), server, *token, options.qr, std::move(outbox), offline);
}

UploadFate Uploader::send(const ScanOutcome& outcome, bool json, std::string& line) {
    const scan::SheetReading& r = outcome.reading;
    const outbox::ResultUpload values{r.answers.dogru, r.answers.yanlis, r.answers.bos,
                                    r.answers.net,   r.answers.puan,   r.answers.answers,
                                    r.studentNo};
    // Added before the request goes out, so a run stopped in the middle of it still leaves the
    // result for the next one. The new id is what remove and noteFailure use to find this entry
    // again.
    const outbox::PendingUpload kept =
        outbox_->add(code_, values, outbox::NewUploadId(*random_), clock_.now());
    if (offline_) {
        ++waitingFromThisRun_;
        // No request was made, so the reply is built by hand. The count already includes this
        // sheet: the third one of an offline run that began with an empty outbox says "3 waiting".
        const outbox::UploadReply reply{outbox::UploadReply::Outcome::Failed,
                                      "kept in the outbox until the network is back, " +
                                          std::to_string(outbox_->count()) + " waiting"};
        line = json ? WithUploadJson(line, reply, true) : WithUploadText(line, reply, true);
        return UploadFate::Waiting;
    }
    auto call = http_->send(outbox::BuildPendingUpload(server_ + ApiPath(), token_, kept));
    const HttpResponse& response = blockUntilDone(*http_, *call);
    outbox::UploadReply reply = outbox::InterpretUploadReply(response);
    // Anything but stored stays, a refusal too: the session may have run out.
    const bool stored = reply.outcome == outbox::UploadReply::Outcome::Stored;
    const bool waiting = reply.outcome == outbox::UploadReply::Outcome::Failed;
    // Must come before the message is extended below, so that the outbox notes the bare reason
    // without the text meant for the terminal. The transport error is preferred because it is
    // closer to the cause.
    if (stored)
        outbox_->remove(kept.id);
    else
        outbox_->noteFailure(kept.id, response.error.empty() ? reply.message : response.error);
    // The command line also names what went wrong underneath, and what is kept.
    if (!response.error.empty()) reply.message += " (" + response.error + ")";
    // Counted after the removal or the note, and over the whole outbox, so entries from earlier
    // runs and refused ones are included.
    if (!stored)
        reply.message += "; kept in the outbox, " + std::to_string(outbox_->count()) + " waiting";
    // Refusals are not counted, so a run with nothing but refusals prints no closing line from
    // sayWhatWaits.
    if (waiting) ++waitingFromThisRun_;
    line = json ? WithUploadJson(line, reply, waiting) : WithUploadText(line, reply, waiting);
    return stored ? UploadFate::Stored : waiting ? UploadFate::Waiting : UploadFate::Refused;
}

void Uploader::sayWhatWaits(std::ostream& err) {
    // This run's counter only decides whether to speak; the number printed is the whole outbox.
    // Two results waiting from this run and one left from before print 3.
    if (waitingFromThisRun_ == 0) return;
    err << "zenvor-scan: " << outbox_->count()
        << " results wait in the outbox for the network; the next --upload run sends them\n";
}

}  // namespace zenvor::cli
