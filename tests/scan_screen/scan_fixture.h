#pragma once
// A headless scanning screen fed by a list of frames.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/fakes/frame_list_camera.h"
#include "platform/headless/headless_host.h"
#include "reader/fixtures.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"

namespace zenvor::scan::testing {

// The key every sheet is graded against unless a test says otherwise.
using Frames = std::vector<cv::Mat>;

inline const std::string kKey20 = "ABCDEABCDEABCDEABCDE";

class ScanScreen {
public:
    explicit ScanScreen(std::vector<cv::Mat> frames, bool frontFacing = false,
                        int cameraError = 0, HeadlessDevice device = HeadlessDevice())
        : frames_(std::move(frames)), frontFacing_(frontFacing), cameraError_(cameraError) {
        host.device = device;
        // These screens take the first frame that reads, as the rules do; agreement
        // across frames has tests of its own.
        settings.frameAgreement = "1/1";
        host.settings = &settings;
        ResetMyData(Settings{});
        mydata().locationUrl = mydata().mainUrl + "/ogrenci/anasayfa.php";
        mydata().ftest = {"Deneme Sınavı", "Türkçe Test 1", kKey20, 4, "17"};
        host.registry.add<Scene>("giris");
        host.camera = [this](const CameraSettings& settings) {
            requested.push_back(settings);
            auto cam = std::make_unique<FrameListCamera>(frames_, frontFacing_);
            cam->failWithError = cameraError_;
            camera = cam.get();
            return cam;
        };
    }

    // Opens "optik_oku": the first frame has run (camera ready, first picture taken).
    // Unless the test gave one in `appOutbox`, the run's outbox opens first, as the
    // application's does, and the screen is registered with it.
    ScanManager& open() {
        if (appOutbox == nullptr) {
            outbox = std::make_unique<outbox::OutboxService>(host.services());
            appOutbox = outbox.get();
            host.everyFrame = [o = outbox.get()] { o->poll(); };
        }
        RegisterScanScene(host.registry, appOutbox);
        host.start(std::string(ScanManager::kSceneName));
        return scan();
    }
    ScanManager& scan() { return host.scene<ScanManager>(); }
    void frames(int n) { host.runner().frames(n); }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : host.log.lines) n += l.text == text;
        return n;
    }

    Settings settings;
    std::unique_ptr<outbox::OutboxService> outbox;  // outlives the screen, as in the application
    outbox::OutboxService* appOutbox = nullptr;      // the one the screen keeps its results in
    HeadlessHost host;
    FrameListCamera* camera = nullptr;  // the current screen's camera, owned by it
    std::vector<CameraSettings> requested;

private:
    std::vector<cv::Mat> frames_;
    bool frontFacing_;
    int cameraError_;
};

// A frame with a printed sheet filled in as given.
inline cv::Mat SheetFrame(const std::string& code, const std::string& answers,
                          const std::string& number) {
    SheetScene s;
    s.code = code;
    s.answers = answers;
    s.number = number;
    return DrawSheetFrame(s);
}

// An empty sheet-coloured frame of the same size as the sheet frames.
inline cv::Mat BlankFrame() {
    const cv::Mat like = SheetFrame("00000", "", "");
    return cv::Mat(like.size(), CV_8UC4, kPaper);
}

}  // namespace zenvor::scan::testing
