/*
 * Joins the store of results waiting for upload to the sender that posts them, and caches a count
 * of what waits. If the store cannot be opened, both pointers stay null and the calls that need
 * them return early or empty; without an HTTP client the store works alone. A screen that sends a
 * result itself calls add, hold and then settle, or release if it closes before the reply. The
 * methods here that change the store refresh the count, and those that make results due again also
 * wake the sender.
 */
#include "outbox/outbox_service.h"

#include "outbox/arrival_check.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor::outbox {

OutboxService::OutboxService(const Services& services, OutboxSenderOptions options)
    : log_(services.log), preferences_(services.preferences), settings_(services.settings),
      clock_(services.clock), random_(services.random), network_(services.network) {
    try {
        outbox_ = std::make_unique<Outbox>(OutboxFile(services.dataFolder));
    } catch (const std::exception& e) {
        log_.error(std::string("outbox: ") + e.what());
        // The sender needs a reference to an open store, so it is not built either; a non-null
        // sender_ therefore implies a non-null outbox_.
        return;
    }
    if (services.http != nullptr) {
        // sender_ is declared after outbox_, so it is destroyed first and its reference to the
        // store stays valid. The callbacks capture this, which holds because the service cannot be
        // copied.
        sender_ = std::make_unique<OutboxSender>(
            *outbox_, *services.http, clock_,
            [this] {
                // The device's list is where a result the main server stored shows up.
                const std::string reportUrl = settings_ != nullptr ? settings_->reportUrl : Settings{}.reportUrl;
                // The device's identifier as the home screen fixed it; none yet: no check.
                std::string uid = mydata().uid != "0" ? mydata().uid : preferences_.get("uid").value_or("");
                // With mydata().uid at "0" and a stored "uid" of "57", the list address is built
                // for 57; if the preference is missing or "0" too, the third field is empty.
                return UploadTarget{mydata().mainUrl + mydata().apiUrl, token(),
                                    uid.empty() || uid == "0" ? std::string() : ResultListAddress(reportUrl, uid)};
            },
            options);
        sender_->onReply = [this](const PendingUpload& p, const UploadReply& reply,
                                  const HttpResponse& response) {
            log_.info("outbox: " + p.uploadId + ": " + reply.message +
                      (response.error.empty() ? "" : " (" + response.error + ")"));
            // The sender's own requests do not pass through settle, so their effect on the count
            // is picked up here.
            countWaiting();
        };
    }
    countWaiting();
}

OutboxService::~OutboxService() = default;

void OutboxService::poll() {
    if (!sender_) return;
    // A null network_ counts as reachable, so a platform without a network status still sends.
    sender_->poll(network_ == nullptr || network_->isReachable());
}

void OutboxService::wake() {
    if (sender_) sender_->wake();
}

std::string OutboxService::token() const { return preferences_.get("token").value_or(""); }

void OutboxService::signedIn() {
    if (!outbox_) return;
    // The store is updated before the wake, so the pass that follows finds these results due.
    outbox_->signedIn();
    countWaiting();
    wake();
}

std::vector<PendingUpload> OutboxService::notSent() {
    if (!outbox_) return {};
    return outbox_->notSent();
}

void OutboxService::sendAgain(std::int64_t id) {
    if (!outbox_) return;
    outbox_->sendAgain(id);
    countWaiting();
    wake();
}

void OutboxService::discard(std::int64_t id) {
    if (!outbox_) return;
    outbox_->remove(id);
    log_.info("outbox: a result not sent was deleted by the user");
    countWaiting();
}

std::optional<PendingUpload> OutboxService::add(const std::string& code, const ResultUpload& result,
                                               const std::string& uploadId, const std::string& testNo) {
    if (!outbox_) return std::nullopt;
    try {
        const PendingUpload added = outbox_->add(
            code, result, uploadId.empty() ? NewUploadId(random_) : uploadId, clock_.now(), testNo);
        countWaiting();
        return added;
    } catch (const std::exception& e) {
        log_.error(std::string("outbox: ") + e.what());
        return std::nullopt;
    }
}

std::optional<PendingUpload> OutboxService::find(std::int64_t id) {
    if (!outbox_) return std::nullopt;
    return outbox_->find(id);
}

void OutboxService::hold(std::int64_t id) {
    if (sender_) sender_->hold(id);
}

void OutboxService::release(std::int64_t id) {
    if (!sender_) return;
    sender_->release(id);
    sender_->wake();  // its screen is gone without an answer: the sender takes it on
}

void OutboxService::settle(std::int64_t id, const UploadReply& reply, const HttpResponse& response) {
    if (!outbox_) return;
    const TryOutcome outcome = OutcomeOf(reply, response, !token().empty());
    // A transport error is kept as the reason in preference to the reply's text. The outcome is
    // recorded before the release, so the sender does not pick the result up in its old state.
    outbox_->record(id, outcome, response.error.empty() ? reply.message : response.error, clock_.now());
    if (sender_) {
        sender_->release(id);
        // No answer: sent again after the pause, as the sender's own failures are; a
        // refusal waits for the next wake (a start; a sign-in for a session refusal).
        if (outcome == TryOutcome::NoAnswer) sender_->retryAfterPause();
    }
    countWaiting();
}

void OutboxService::countWaiting() { waiting_ = outbox_ ? outbox_->count() : 0; }

void AttachOutbox(Services& services, OutboxService& outbox) {
    // The hook holds a reference, so the service must outlive every copy of these Services whose
    // everyFrame may still run.
    services.everyFrame = [&outbox] { outbox.poll(); };
}

}  // namespace zenvor::outbox
