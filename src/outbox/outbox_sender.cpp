#include "outbox/outbox_sender.h"

#include <chrono>

#include "platform/net/block_until_done.h"

namespace zenvor::outbox {
namespace {

bool Stored(const UploadReply& reply) { return reply.outcome == UploadReply::Outcome::Stored; }

// A refusal is the server's answer, but one that can change (a session that ran out
// is refused until the user signs in again): the result stays, and the next one is
// sent all the same.
bool Refused(const UploadReply& reply) { return reply.outcome == UploadReply::Outcome::Refused; }

std::string FailureText(const UploadReply& reply, const HttpResponse& response) {
    return response.error.empty() ? reply.message : response.error;
}

std::chrono::system_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(s));
}

}  // namespace

OutboxSender::OutboxSender(Outbox& outbox, HttpClient& http, const Clock& clock,
                           std::function<UploadTarget()> target, OutboxSenderOptions options)
    : outbox_(outbox), http_(http), clock_(clock), target_(std::move(target)),
      options_(options), waiting_(outbox.count()) {}

void OutboxSender::wake() { awake_ = true; }

void OutboxSender::hold(std::int64_t id) { held_.insert(id); }

void OutboxSender::release(std::int64_t id) {
    held_.erase(id);
    waiting_ = outbox_.count();
}

void OutboxSender::retryAfterPause() {
    if (awake_) return;
    const auto due = clock_.now() + Seconds(options_.retrySeconds);
    if (nextTry_ == decltype(nextTry_){} || due < nextTry_) nextTry_ = due;
}

bool OutboxSender::idle() const {
    return call_ == nullptr && (!awake_ || waiting_ == 0);
}

void OutboxSender::poll(bool reachable) {
    if (reachable && !wasReachable_) wake();
    wasReachable_ = reachable;
    if (call_ != nullptr) {
        if (!call_->done()) return;
        settle();
    }
    if (!awake_ && clock_.now() >= nextTry_ && nextTry_ != decltype(nextTry_){}) awake_ = true;
    if (awake_ && reachable) startNext();
}

void OutboxSender::settle() {
    const HttpResponse response = call_->response();
    call_.reset();
    const PendingUpload sent = *sending_;
    sending_.reset();
    const UploadReply reply = InterpretUploadReply(response);
    if (Stored(reply)) {
        outbox_.remove(sent.id);
    } else {
        outbox_.noteFailure(sent.id, FailureText(reply, response));
        triedThisPass_.insert(sent.id);
        if (!Refused(reply)) {
            // No answer: the server or the way to it is down; pause the whole pass.
            awake_ = false;
            triedThisPass_.clear();
            nextTry_ = clock_.now() + Seconds(options_.retrySeconds);
        }
    }
    waiting_ = outbox_.count();
    if (onReply) onReply(sent, reply, response);
}

void OutboxSender::startNext() {
    waiting_ = outbox_.count();
    for (const PendingUpload& p : outbox_.pending()) {
        if (held_.count(p.id) != 0 || triedThisPass_.count(p.id) != 0) continue;
        const UploadTarget target = target_();
        sending_ = p;
        call_ = http_.send(BuildPendingUpload(target.url, target.token, p));
        return;
    }
    awake_ = false;  // nothing more to send until woken again
    triedThisPass_.clear();
    nextTry_ = {};
}

DrainReport DrainOutbox(Outbox& outbox, HttpClient& http, const UploadTarget& target,
                        const OutboxSender::OnReply& onReply) {
    DrainReport report;
    for (const PendingUpload& p : outbox.pending()) {
        auto call = http.send(BuildPendingUpload(target.url, target.token, p));
        const HttpResponse& response = blockUntilDone(http, *call);
        const UploadReply reply = InterpretUploadReply(response);
        if (onReply) onReply(p, reply, response);
        if (Stored(reply)) {
            outbox.remove(p.id);
            ++report.stored;
            continue;
        }
        outbox.noteFailure(p.id, FailureText(reply, response));
        if (!Refused(reply)) break;
        ++report.refused;
    }
    report.stillWaiting = outbox.count();
    return report;
}

}  // namespace zenvor::outbox
