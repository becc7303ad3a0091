// The scanning screen's outbox: every result it sends is kept until the server has
// answered it, and what earlier visits left behind is sent from the frame loop.
#include "catalogue/sqlite/sqlite_exception.h"
#include "platform/network.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"

namespace zenvor::scan {

void ScanManager::OpenOutbox() {
    try {
        outbox_ = std::make_unique<Outbox>(OutboxFile(services().dataFolder));
    } catch (const std::exception& e) {
        // Sending still works; only keeping a failed result for later does not.
        log().error(std::string("outbox: ") + e.what());
        return;
    }
    if (services().http != nullptr) {
        outboxSender_ = std::make_unique<OutboxSender>(
            *outbox_, *services().http, services().clock, [this] {
                return UploadTarget{mydata().mainUrl + mydata().apiUrl,
                                    services().preferences.get("token").value_or("")};
            });
        outboxSender_->onReply = [this](const PendingUpload& p, const UploadReply& reply,
                                        const HttpResponse& response) {
            log().info("outbox: " + p.uploadId + ": " + reply.message +
                       (response.error.empty() ? "" : " (" + response.error + ")"));
            ShowWaitingUploads();
        };
    }
    ShowWaitingUploads();
}

void ScanManager::PollOutbox() {
    if (!outboxSender_) return;
    const bool reachable = services().network == nullptr || services().network->isReachable();
    outboxSender_->poll(reachable);
}

int ScanManager::waitingUploads() const { return outbox_ ? outbox_->count() : 0; }

void ScanManager::ShowWaitingUploads() {
    const int waiting = waitingUploads();
    optikdurum->text = waiting == 0 ? "" : "Gönderilmeyi bekleyen sonuç: " + std::to_string(waiting);
}

std::optional<PendingUpload> ScanManager::OwnUpload() {
    if (!outbox_) return std::nullopt;
    if (ownUpload_)
        if (auto kept = outbox_->find(*ownUpload_)) return kept;
    // A first send, or the earlier entry was stored meanwhile: a new entry.
    const ResultUpload result{dogru, yanlis, bos, net, puan, ogrenci_cevaplari, ogrenci_no};
    try {
        const PendingUpload added = outbox_->add(mydata().qr, result, NewUploadId(services().random),
                                                 services().clock.now());
        ownUpload_ = added.id;
        return added;
    } catch (const std::exception& e) {
        log().error(std::string("outbox: ") + e.what());
        return std::nullopt;
    }
}

void ScanManager::SettleOwnUpload(const UploadReply& reply, const HttpResponse& response) {
    if (!outbox_ || !ownUpload_) return;
    // A refused result stays too: the user may sign in again and send it.
    if (reply.outcome == UploadReply::Outcome::Stored)
        outbox_->remove(*ownUpload_);
    else
        outbox_->noteFailure(*ownUpload_, response.error.empty() ? reply.message : response.error);
    if (outboxSender_) outboxSender_->release(*ownUpload_);
    ShowWaitingUploads();
}

}  // namespace zenvor::scan
