// The scanning screen's side of the outbox: every result it sends is kept until the
// server has answered it; the application sends what waits, on any screen.
#include "outbox/arrival_check.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"
#include "state/settings.h"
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
    std::optional<outbox::PendingUpload> added =
        outbox()->add(mydata().qr, result, ownUploadId_, mydata().ftest.test_no);
    if (added) {
        ownUpload_ = added->id;
        ownUploadId_ = added->uploadId;
    }
    return added;
}

std::string ScanManager::ownListUrl() const {
    const std::string reportUrl = services().settings != nullptr ? services().settings->reportUrl : Settings{}.reportUrl;
    const std::string uid = mydata().uid;
    return uid.empty() || uid == "0" ? std::string() : outbox::ResultListAddress(reportUrl, uid);
}

void ScanManager::SettleOwnUpload(const outbox::UploadReply& reply, const HttpResponse& response) {
    if (outbox() == nullptr || !ownUpload_) return;
    outbox()->settle(*ownUpload_, reply, response);
    ownUploadOut_ = false;
    ShowWaitingUploads();
}

}  // namespace zenvor::scan
