#include "outbox/outbox_service.h"

#include "state/mydata.h"

namespace zenvor::outbox {

OutboxService::OutboxService(const Services& services, OutboxSenderOptions options)
    : log_(services.log), clock_(services.clock), random_(services.random),
      network_(services.network) {
    try {
        outbox_ = std::make_unique<Outbox>(OutboxFile(services.dataFolder));
    } catch (const std::exception& e) {
        log_.error(std::string("outbox: ") + e.what());
        return;
    }
    if (services.http != nullptr) {
        Preferences& preferences = services.preferences;
        sender_ = std::make_unique<OutboxSender>(
            *outbox_, *services.http, clock_,
            [&preferences] {
                return UploadTarget{mydata().mainUrl + mydata().apiUrl,
                                    preferences.get("token").value_or("")};
            },
            options);
        sender_->onReply = [this](const PendingUpload& p, const UploadReply& reply,
                                  const HttpResponse& response) {
            log_.info("outbox: " + p.uploadId + ": " + reply.message +
                      (response.error.empty() ? "" : " (" + response.error + ")"));
            countWaiting();
        };
    }
    countWaiting();
}

OutboxService::~OutboxService() = default;

void OutboxService::poll() {
    if (!sender_) return;
    sender_->poll(network_ == nullptr || network_->isReachable());
}

void OutboxService::wake() {
    if (sender_) sender_->wake();
}

std::optional<PendingUpload> OutboxService::add(const std::string& code, const ResultUpload& result,
                                               const std::string& uploadId) {
    if (!outbox_) return std::nullopt;
    try {
        const PendingUpload added = outbox_->add(
            code, result, uploadId.empty() ? NewUploadId(random_) : uploadId, clock_.now());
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
    if (reply.outcome == UploadReply::Outcome::Stored)
        outbox_->remove(id);
    else
        outbox_->noteFailure(id, response.error.empty() ? reply.message : response.error);
    if (sender_) {
        sender_->release(id);
        // No answer: sent again after the pause, as the sender's own failures are; a
        // refusal waits for the next wake (a sign-in, a start).
        if (reply.outcome != UploadReply::Outcome::Stored &&
            reply.outcome != UploadReply::Outcome::Refused)
            sender_->retryAfterPause();
    }
    countWaiting();
}

void OutboxService::countWaiting() { waiting_ = outbox_ ? outbox_->count() : 0; }

void AttachOutbox(Services& services, OutboxService& outbox) {
    services.everyFrame = [&outbox] { outbox.poll(); };
}

}  // namespace zenvor::outbox
