/*
 * Fills a scene registry with one registration call per scene or scene group. The outbox pointer
 * is passed unchanged to the scan, web and reports registrations and to no others, so a null
 * pointer reaches those three as it is. The decoder factory is used by the QR scene alone.
 */
#include "app/all_scenes.h"

#include "catalogue/qr/qr_screen.h"
#include "contour_reader/optik_oku2.h"
#include "results/answer_sheet/optik_source.h"
#include "results/charts/chart_scene.h"
#include "results/reports/raporal.h"
#include "results/review/review_scene.h"
#include "results/score/hesapla_view.h"
#include "results/timer/gettime.h"
#include "scan/screen/scan_manager.h"
#include "screens/home/anasayfa.h"
#include "screens/pickers/catalogue_pickers.h"
#include "screens/places/place_pickers.h"
#include "web/controller.h"

namespace zenvor::app {

void RegisterAllScenes(SceneRegistry& registry, outbox::OutboxService* outbox, QrDecoderFactory qrDecoder) {
    scan::RegisterScanScene(registry, outbox);
    // The factory is moved from here, so nothing further down may use qrDecoder.
    RegisterQrScene(registry, std::move(qrDecoder));
    web::RegisterWebScene(registry, outbox);
    contour::RegisterContourReaderScene(registry);
    RegisterHomeScene(registry);
    RegisterPlaceScenes(registry);
    pickers::RegisterPickerScenes(registry);
    answer_sheet::RegisterAnswerSheetScene(registry);
    RegisterReviewScene(registry);
    RegisterChartScene(registry);
    RegisterReportsScene(registry, outbox);
    RegisterScoreScene(registry);
    RegisterTimerScene(registry);
}

}  // namespace zenvor::app
