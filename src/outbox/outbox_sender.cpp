/*
 * Drives the outbox over HTTP, either step by step from poll() or in one blocking run with
 * DrainOutbox(). In the stepped form call_ is the one request in flight, sending_ the result it
 * concerns, and checking_ tells whether it asks the list or carries the upload. poll() settles a
 * finished call and then starts the next due result while awake_ is set; a pass ends when nothing
 * is left or a request gets no answer.
 */
#include "outbox/outbox_sender.h"

#include <chrono>

#include "outbox/arrival_check.h"
#include "platform/net/block_until_done.h"

namespace zenvor::outbox {
namespace {

std::string FailureText(const UploadReply& reply, const HttpResponse& response) {
    return response.error.empty() ? reply.message : response.error;
}

std::chrono::system_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(s));
}

}  // namespace

// The outbox, client and clock are kept as references and must outlive the sender. awake_ starts
// true, so the first poll() with a network begins a pass.
OutboxSender::OutboxSender(Outbox& outbox, HttpClient& http, const Clock& clock,
                           std::function<UploadTarget()> target, OutboxSenderOptions options)
    : outbox_(outbox), http_(http), clock_(clock), target_(std::move(target)),
      options_(options), waiting_(outbox.count()) {}

void OutboxSender::wake() { awake_ = true; }

void OutboxSender::hold(std::int64_t id) { held_.insert(id); }

void OutboxSender::release(std::int64_t id) {
    held_.erase(id);
    // The caller may have stored or removed the result meanwhile, so the count is read anew. This
    // does not wake the sender.
    waiting_ = outbox_.count();
}

void OutboxSender::retryAfterPause() {
    if (awake_) return;
    const auto due = clock_.now() + Seconds(options_.retrySeconds);
    // A zero nextTry_ means no retry is planned. An earlier one is kept: with 10 s left and a
    // pause of 30 s, the retry still comes in 10.
    if (nextTry_ == decltype(nextTry_){} || due < nextTry_) nextTry_ = due;
}

bool OutboxSender::idle() const {
    return call_ == nullptr && (!awake_ || waiting_ == 0);
}

void OutboxSender::poll(bool reachable) {
    // Only the change from no network to network wakes; waking on each reachable poll would cancel
    // the pause after a failure.
    if (reachable && !wasReachable_) wake();
    wasReachable_ = reachable;
    if (call_ != nullptr) {
        if (!call_->done()) return;
        settle();
    }
    if (!awake_ && clock_.now() >= nextTry_ && nextTry_ != decltype(nextTry_){}) awake_ = true;
    // A settled check may have sent the upload itself.
    if (awake_ && reachable && call_ == nullptr) startNext();
}

void OutboxSender::settle() {
    // Copied, since call_ is let go on the next line to make room for the upload that
    // settleCheck() may start.
    const HttpResponse response = call_->response();
    call_.reset();
    if (checking_) {
        settleCheck(response);
        return;
    }
    const PendingUpload sent = *sending_;
    sending_.reset();
    const UploadReply reply = InterpretUploadReply(response);
    // Judged by the token this request was sent with; the stored one may have changed since.
    const TryOutcome outcome = OutcomeOf(reply, response, !sendingTo_.token.empty());
    outbox_.record(sent.id, outcome, FailureText(reply, response), clock_.now());
    if (outcome == TryOutcome::NoAnswer) {
        noAnswer();
    } else if (outcome != TryOutcome::Stored) {
        triedThisPass_.insert(sent.id);  // a refusal does not hold up the results behind it
    }
    waiting_ = outbox_.count();
    // Called last, when the books, the count and the members are up to date, so the callback may
    // call back into the sender.
    if (onReply) onReply(sent, reply, response);
}

// No answer: the server or the way to it is down; the whole pass pauses.
void OutboxSender::noAnswer() {
    awake_ = false;
    triedThisPass_.clear();
    nextTry_ = clock_.now() + Seconds(options_.retrySeconds);
}

void OutboxSender::settleCheck(const HttpResponse& response) {
    // Cleared before sendUpload(), or the upload's reply would be read as a result list.
    checking_ = false;
    const PendingUpload p = *sending_;
    if (!response.ok()) {
        sending_.reset();
        outbox_.record(p.id, TryOutcome::NoAnswer, response.error, clock_.now());
        noAnswer();
        waiting_ = outbox_.count();
        if (onReply) onReply(p, UploadReply{UploadReply::Outcome::Failed, kUploadFailedMessage}, response);
        return;
    }
    if (ListedAlready(p, response.body, clock_.now())) {
        sending_.reset();
        outbox_.remove(p.id);
        waiting_ = outbox_.count();
        if (onReply) onReply(p, UploadReply{UploadReply::Outcome::Stored, kArrivedAlready}, response);
        return;
    }
    // Not listed: sending_ and sendingTo_ are still set, so the upload goes to the target chosen
    // together with the check.
    sendUpload();
}

void OutboxSender::sendUpload() {
    call_ = http_.send(BuildPendingUpload(sendingTo_.url, sendingTo_.token, *sending_));
}

void OutboxSender::startNext() {
    waiting_ = outbox_.count();
    for (const PendingUpload& p : outbox_.due()) {
        // A refused result below the limit is still waiting in the outbox, so due() returns it
        // again. If 1 is refused, the next call skips it and takes 2.
        if (held_.count(p.id) != 0 || triedThisPass_.count(p.id) != 0) continue;
        // Asked anew for each result, so a token or address changed during a pass applies from the
        // next one on.
        sendingTo_ = target_();
        sending_ = p;
        // A try that had no answer may have arrived all the same: ask first, so that a
        // server without upload ids does not store it twice.
        checking_ = WantsArrivalCheck(p, sendingTo_.listUrl);
        if (checking_)
            call_ = http_.send(HttpRequest{HttpRequest::Method::Get, sendingTo_.listUrl, {}});
        else
            sendUpload();
        return;
    }
    awake_ = false;  // nothing more to send until woken again
    triedThisPass_.clear();
    // No timed retry after a completed pass: refused results stay until something wakes the sender
    // or retryAfterPause() plans a try.
    nextTry_ = {};
}

DrainReport DrainOutbox(Outbox& outbox, HttpClient& http, const UploadTarget& target,
                        const OutboxSender::OnReply& onReply) {
    DrainReport report;
    const auto now = [] { return std::chrono::system_clock::now(); };
    // A run with a token is a session of its own: what waited for one goes too.
    if (!target.token.empty()) outbox.signedIn();
    // due() is read once, so a result refused in this run is not met again and no set of tried ids
    // is needed.
    for (const PendingUpload& p : outbox.due()) {
        if (WantsArrivalCheck(p, target.listUrl)) {
            auto check = http.send(HttpRequest{HttpRequest::Method::Get, target.listUrl, {}});
            const HttpResponse& listed = blockUntilDone(http, *check);
            if (!listed.ok()) {
                outbox.record(p.id, TryOutcome::NoAnswer, listed.error, now());
                break;
            }
            if (ListedAlready(p, listed.body, now())) {
                outbox.remove(p.id);
                if (onReply) onReply(p, UploadReply{UploadReply::Outcome::Stored, kArrivedAlready}, listed);
                ++report.stored;
                continue;
            }
        }
        auto call = http.send(BuildPendingUpload(target.url, target.token, p));
        const HttpResponse& response = blockUntilDone(http, *call);
        const UploadReply reply = InterpretUploadReply(response);
        if (onReply) onReply(p, reply, response);
        const TryOutcome outcome = OutcomeOf(reply, response, !target.token.empty());
        outbox.record(p.id, outcome, FailureText(reply, response), now());
        if (outcome == TryOutcome::Stored) {
            ++report.stored;
            continue;
        }
        if (outcome == TryOutcome::NoAnswer) break;
        // Session refusals count here too.
        ++report.refused;
    }
    report.stillWaiting = outbox.count();
    return report;
}

}  // namespace zenvor::outbox
