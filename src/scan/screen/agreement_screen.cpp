// Agreement across frames on the scanning screen: one odd frame never becomes a
// grade. With the misread guard off (the exact rules) the first frame is taken.
#include "scan/reader/read_sheet.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"
#include "state/settings.h"

namespace zenvor::scan {

bool ScanManager::AgreedAcrossFrames(const cv::Mat& frame, const std::optional<Corners>& corners) {
    if (!misreadGuard()) return corners.has_value();
    if (!agreement_) {
        const std::string setting = services().settings ? services().settings->frameAgreement : "";
        auto options = ParseAgreement(setting);
        if (!options) {
            if (!setting.empty()) log().error("frameAgreement \"" + setting + "\": not N/M, 2/10 taken");
            options = AgreementOptions{};
        }
        agreement_.emplace(*options);
    }
    SheetReading reading;
    if (corners) {
        ReadOptions read;
        read.key = mydata().ftest.answers;
        read.type = mydata().ftest.type;
        read.guard = false;  // the screen has checked this frame already
        read.review.enabled = false;
        reading = ReadSheetAt(frame, *corners, read);
    }
    return agreement_->add(std::move(reading)).has_value();
}

}  // namespace zenvor::scan
