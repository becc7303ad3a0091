// The scanning screen's side of the outbox: every result it sends is kept until the
// server has answered it; the application sends what waits, on any screen.
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::scan {

namespace {

int Waiting(const outbox::OutboxService* outbox) { return outbox != nullptr ? outbox->waiting() : 0; }

}  // namespace

void ScanManager::ShowWaitingUploads() {
    shownWaiting_ = Waiting(outbox());
    optikdurum->text =
        shownWaiting_ == 0 ? "" : texts::WaitingUploads(shownWaiting_);
}

void ScanManager::FollowWaitingUploads() {
    if (Waiting(outbox()) != shownWaiting_) ShowWaitingUploads();
}

std::optional<outbox::PendingUpload> ScanManager::OwnUpload() {
    if (outbox() == nullptr) return std::nullopt;
    if (ownUpload_)
        if (auto kept = outbox()->find(*ownUpload_)) return kept;
    // A first send, or the earlier entry was sent meanwhile: an entry under the same
    // upload id, so the server answers it with what it stored and keeps one.
    const outbox::ResultUpload result{dogru, yanlis, bos, net, puan, ogrenci_cevaplari, ogrenci_no};
    std::optional<outbox::PendingUpload> added = outbox()->add(mydata().qr, result, ownUploadId_);
    if (added) {
        ownUpload_ = added->id;
        ownUploadId_ = added->uploadId;
    }
    return added;
}

void ScanManager::SettleOwnUpload(const outbox::UploadReply& reply, const HttpResponse& response) {
    if (outbox() == nullptr || !ownUpload_) return;
    outbox()->settle(*ownUpload_, reply, response);
    ownUploadOut_ = false;
    ShowWaitingUploads();
}

}  // namespace zenvor::scan
