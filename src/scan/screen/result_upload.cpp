#include "platform/engine/routine.h"
#include "scan/screen/scan_manager.h"
#include "outbox/arrival_check.h"
#include "outbox/upload_request.h"
#include "state/settings.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::scan {

void ScanManager::sendResult() {
    offerAgainOnClose_ = false;
    openPanel();
    sonucPanel->hide();
    startRoutine(JsonVeriGetir2(dogru, yanlis, bos, net, puan, ogrenci_cevaplari, ogrenci_no));
}

Routine ScanManager::JsonVeriGetir2(int dogru, int yanlis, int bos, double net, double puan,
                                    std::string ogrenci_cevaplari, std::string ogrenci_no) {
    const std::string token = services().preferences.get("token").value_or("");
    HttpRequest req = outbox::BuildResultUpload(
        mydata().mainUrl + mydata().apiUrl, token, mydata().qr,
        outbox::ResultUpload{dogru, yanlis, bos, net, puan, std::move(ogrenci_cevaplari),
                     std::move(ogrenci_no)});
    // Kept in the outbox until answered; its upload id makes a resend store once.
    const std::optional<outbox::PendingUpload> kept = OwnUpload();
    if (kept) {
        req.parts.push_back({"upload_id", kept->uploadId});
        outbox()->hold(kept->id);
        ownUploadOut_ = true;
    }
    log().info(req.url);

    HttpResponse response;
    bool send = true;
    if (services().http != nullptr && kept && WantsArrivalCheck(*kept, ownListUrl())) {
        // The first try had no answer: if the report server lists the result, it arrived.
        // Named first: GCC 12 destroys temporaries inside a co_await expression twice.
        const HttpRequest check{HttpRequest::Method::Get, ownListUrl(), {}};
        const HttpResponse listed = co_await request(services().http, check);
        if (!listed.ok()) {
            response = listed;  // no answer from the list: as a try with none
            send = false;
        } else if (outbox::ListedAlready(*kept, listed.body, services().clock.now())) {
            response = outbox::ArrivedReply();
            send = false;
        }
    }
    if (send) response = co_await request(services().http, req);

    const outbox::UploadReply reply = outbox::InterpretUploadReply(response);
    if (kept) SettleOwnUpload(reply, response);
    cgLoadingImage->opacity = 0;
    switch (reply.outcome) {
        case outbox::UploadReply::Outcome::Failed:
            log().error(response.error);
            txtLoading->text = kept ? reply.message + "\n" + texts::kKeptForLater : reply.message;
            raporalBtn->hide();
            yenioptikBtn->show();
            offerAgainOnClose_ = true;
            break;
        case outbox::UploadReply::Outcome::Stored:
            log().info("POST successful!");
            log().info(response.body);
            txtLoading->text = reply.message;
            raporalBtn->show();
            yenioptikBtn->show();
            break;
        case outbox::UploadReply::Outcome::Refused:
        case outbox::UploadReply::Outcome::Unexpected:
            // A reply the screen cannot read is offered again like a refusal.
            log().info("POST successful!");
            log().info(response.body);
            if (reply.outcome == outbox::UploadReply::Outcome::Unexpected)
                log().error("JsonVeriGetir2: unexpected reply");
            txtLoading->text = reply.message;
            offerAgainOnClose_ = true;
            break;
    }
}

}  // namespace zenvor::scan
