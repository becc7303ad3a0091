// The QR screen on the headless engine with a fake decoder and HTTP client.
#include <gtest/gtest.h>

#include "catalogue/qr/lookup_request.h"
#include "catalogue/qr/qr_screen.h"
#include "fake_qr_decoder.h"
#include "platform/fakes/fake_http_client.h"
#include "platform/fakes/frame_list_camera.h"
#include "platform/headless/headless_host.h"
#include "state/mydata.h"
#include "state/screen_texts.h"

namespace zenvor::testing {
namespace {

// A complete success reply of ten values. The failure table below also makes its bad type from
// this text, so the spelling of the "type" entry must match what is searched for there.
const char* kFound =
    R"({"status":true,"message":"","code":"ZNV-20-0001","title1":"Matematik 8","title2":"Deneme 1",)"
    R"("answers":"ABCDEABCDEABCDEABCDE","question_count":"20","test_no":"201","brans":"Mat","type":"4"})";

// Runs the real QR screen with its decoder, camera and HTTP client replaced. The fixture keeps raw
// pointers to the decoder and the camera, while the screen's side owns both; use them only while
// that scene is alive.
class QrScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // mydata() is shared by all tests in the program, so each one starts from a reset state.
        ResetMyData(Settings{});
        // An earlier test with type 2, so the failure cases can show that a bad reply leaves it
        // untouched.
        mydata().ftest = {"önceki", "test", "AB", 2, "9"};
        host.http = &http;
        host.camera = [this](const CameraSettings&) {
            auto cam = std::make_unique<FrameListCamera>(std::vector<cv::Mat>(
                200, cv::Mat(48, 64, CV_8UC4, cv::Scalar(200, 200, 200, 255))));
            // The raw pointer is taken before the unique_ptr is returned, since ownership leaves
            // this function with it.
            camera = cam.get();
            return cam;
        };
        // Registers the scene by hand instead of through RegisterQrScene, so that the fake decoder
        // can be passed to the constructor.
        host.registry.add(std::string(QRDecodeTest::kSceneName), [this](const Services& s) {
            auto d = std::make_unique<FakeQrDecoder>();
            decoder = d.get();
            return std::make_unique<QRDecodeTest>(s, std::move(d));
        });
        // Empty scenes under the names the screen can move on to, so a change of scene has
        // somewhere to land.
        host.registry.add<Scene>("optik_oku");
        host.registry.add<Scene>("giris");
        // Starting comes last: the client, the camera factory and the scene factories above must
        // be in place by then.
        host.start(std::string(QRDecodeTest::kSceneName));
    }
    QRDecodeTest& qr() { return host.scene<QRDecodeTest>(); }
    // The decoder sees the code in the next frame.
    void show(const std::string& code, int frames = 3) {
        decoder->pending = code;
        // Three frames by default leave room for reading the code, delivering a queued reply and
        // changing the scene.
        host.runner().frames(frames);
    }
    std::string scene() { return host.engine().currentSceneName(); }

    HeadlessHost host;
    FakeHttpClient http;
    FrameListCamera* camera = nullptr;
    FakeQrDecoder* decoder = nullptr;
};

TEST_F(QrScreen, StartsScanningWithTheDecoderSubscribedAndFedEveryFrame) {
    EXPECT_TRUE(decoder->subscribed());
    EXPECT_TRUE(decoder->isWorking());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isPlaying());
    host.runner().frames(5);
    // A lower bound and not an exact count, so frames fed while the scene started do no harm.
    EXPECT_GE(decoder->framesSeen, 5);
    EXPECT_FALSE(qr().cameraPreview->picture.empty());
    EXPECT_TRUE(qr().scanLineObj->shown());
    EXPECT_FALSE(qr().resetBtn->shown());
    EXPECT_FALSE(qr().cgPanel->shown());
}

TEST_F(QrScreen, ACodeIsLookedUpWithTheStoredToken) {
    host.preferences.set("token", "tok-9");
    // Holding the call freezes the screen in its waiting state, so the panel and the loading
    // picture can be checked before any reply.
    http.holdCalls = true;
    show("ZNV-20-0001");
    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest& r = http.lastRequest();
    EXPECT_EQ(r.url, mydata().mainUrl + "/controller/soru_havuzu/api.php/login.php");
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].name + "=" + r.parts[0].value, "code=ZNV-20-0001");
    EXPECT_EQ(r.parts[1].name + "=" + r.parts[1].value, "action=get_test");
    EXPECT_EQ(r.parts[2].name + "=" + r.parts[2].value, "token=tok-9");
    EXPECT_EQ(mydata().qr, "ZNV-20-0001");
    EXPECT_EQ(qr().UiText->text, "ZNV-20-0001");
    EXPECT_TRUE(qr().cgPanel->shown());
    EXPECT_EQ(qr().cgLoadingImage->opacity, 1);
    EXPECT_TRUE(qr().resetBtn->shown());
    EXPECT_FALSE(qr().scanLineObj->shown());
    // The decoder reports nothing more until Reset.
    show("ZNV-30-0001");
    // Still one: the second code was shown while the first was still held as found, so it must
    // cause no request.
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(QrScreen, NoStoredTokenSendsAnEmptyTokenPart) {
    http.holdCalls = true;
    show("ZNV-20-0001");
    ASSERT_EQ(http.requests.size(), 1u);
    // at() checks the index, so a missing token part fails the test instead of reading past the
    // end.
    EXPECT_EQ(http.lastRequest().parts.at(2).value, "");
}

TEST_F(QrScreen, AFoundTestIsStoredAndTheScanningScreenOpens) {
    // The reply is queued before the code is shown, because the request goes out and is answered
    // within the same few frames.
    http.reply(FakeHttpClient::ok(kFound));
    show("ZNV-20-0001");
    EXPECT_EQ(scene(), "optik_oku");
    EXPECT_EQ(mydata().ftest.title1, "Matematik 8");
    EXPECT_EQ(mydata().ftest.title2, "Deneme 1");
    EXPECT_EQ(mydata().ftest.answers, "ABCDEABCDEABCDEABCDE");
    EXPECT_EQ(mydata().ftest.test_no, "201");
    EXPECT_EQ(mydata().ftest.type, 4);
}

TEST_F(QrScreen, EveryFailureEndsWithAMessageOnThePanelAndKeepsTheOldTest) {
    struct Row { const char* name; HttpResponse reply; std::string message; };
    // The last row swaps the 10 characters of "type":"4" in the good reply for "type":"4.5", so
    // nothing but the type can be the cause. The "string flag" row shows that the text "true" is a
    // refusal, which displays the server's message.
    const Row rows[] = {
        {"no connection", FakeHttpClient::transportError(), kLookupFailedMessage},
        {"HTTP 500", FakeHttpClient::httpError(500), kLookupFailedMessage},
        {"refused", FakeHttpClient::ok(R"({"status":false,"message":"Test bulunamadı."})"),
         "Test bulunamadı."},
        {"string flag", FakeHttpClient::ok(R"({"status":"true","message":"Olmadı"})"), "Olmadı"},
        {"not JSON", FakeHttpClient::ok("<b>Fatal</b>"), kLookupUnexpectedMessage},
        {"too short", FakeHttpClient::ok(R"({"status":true,"message":""})"),
         kLookupUnexpectedMessage},
        {"type not an integer", FakeHttpClient::ok(std::string(kFound).replace(
                                    std::string(kFound).find(R"("type":"4")"), 10, R"("type":"4.5")")),
         kLookupUnexpectedMessage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one screen. Reset lets the decoder report again, as it stays silent after
        // a found code, and closePanel takes away the panel of the row before.
        qr().Reset();
        qr().closePanel();
        http.reply(row.reply);
        show("ZNV-20-0001");
        EXPECT_EQ(scene(), "qr_cam");
        EXPECT_EQ(qr().txtLoading->text, row.message);
        EXPECT_TRUE(qr().cgPanel->shown());
        EXPECT_EQ(qr().cgLoadingImage->opacity, 0);
        // Title and type together show that the stored test was neither replaced nor partly
        // overwritten.
        EXPECT_EQ(mydata().ftest.title1, "önceki");
        EXPECT_EQ(mydata().ftest.type, 2);
    }
    // One request for each row, so neither Reset nor closing the panel sends anything, and no
    // failure is retried.
    EXPECT_EQ(http.requests.size(), std::size(rows));
}

TEST_F(QrScreen, WebAddressesOpenInTheBrowserOnlyWhenAskedAndAreLookedUpAnyway) {
    struct Row { bool open; const char* code; std::vector<std::string> opened; };
    const Row rows[] = {
        {false, "http://example.com/test?id=5", {}},
        {true, "http://example.com/test?id=5", {"http://example.com/test?id=5"}},
        {true, "https://example.com/a", {"https://example.com/a"}},
        {true, "www.example.com/test", {"http://www.example.com/test"}},
        {true, "ZNV-20-0001", {}},
        {true, "   ", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        host.device.openedUrls.clear();
        // Held calls are never answered here and the list of requests keeps growing, so each row
        // is measured from its own starting count.
        const std::size_t before = http.requests.size();
        http.holdCalls = true;
        qr().isOpenBrowserIfUrl = row.open;
        // Called directly, so no Reset is needed between rows: the decoder's rule of one code
        // until Reset does not apply.
        qr().qrScanFinished(row.code);
        EXPECT_EQ(host.device.openedUrls, row.opened);
        ASSERT_EQ(http.requests.size(), before + 1);
        EXPECT_EQ(http.lastRequest().parts.at(0).value, row.code);
    }
}

TEST_F(QrScreen, UrlPattern) {
    EXPECT_TRUE(LooksLikeUrl("example.com"));
    // Spaces and percent signs are accepted after the host name, whereas "no dots here" fails
    // because it has no host with a dot in it.
    EXPECT_TRUE(LooksLikeUrl("a-b.example.org/x y/z.php?q=1&r=%20"));
    EXPECT_FALSE(LooksLikeUrl("ZNV-20-0001"));
    EXPECT_FALSE(LooksLikeUrl("no dots here"));
    EXPECT_EQ(BrowserAddress("example.com"), "http://example.com");
    EXPECT_EQ(BrowserAddress("https://example.com"), "https://example.com");
}

TEST_F(QrScreen, ResetPlayAndStopDriveTheDecoderAndCamera) {
    http.holdCalls = true;
    show("ZNV-20-0001");
    ASSERT_TRUE(decoder->codeFound());
    // Tapped by name, so the button's wiring is tested along with Reset itself.
    ASSERT_TRUE(qr().tap("resetButton"));
    EXPECT_FALSE(decoder->codeFound());
    EXPECT_EQ(qr().UiText->text, "");
    EXPECT_FALSE(qr().resetBtn->shown());
    EXPECT_TRUE(qr().scanLineObj->shown());

    ASSERT_TRUE(qr().tap("stopButton"));
    EXPECT_FALSE(decoder->isWorking());
    EXPECT_FALSE(camera->isPlaying());
    EXPECT_FALSE(qr().scanLineObj->shown());
    show("ZNV-30-0001");
    EXPECT_EQ(http.requests.size(), 1u);  // stopped: nothing is read
    // The code offered while stopped is still pending. Left there, it could be read as soon as
    // Play runs and spoil the count at the end.
    decoder->pending.clear();

    ASSERT_TRUE(qr().tap("playButton"));
    // One frame passes before the checks, so that the restart can take effect.
    host.runner().frames(1);
    EXPECT_TRUE(decoder->isWorking());
    EXPECT_TRUE(camera->isPlaying());
    EXPECT_TRUE(qr().scanLineObj->shown());
    show("ZNV-30-0001");
    // Two in all: the first code, and the one shown again after Play. The one offered while
    // stopped never counts.
    EXPECT_EQ(http.requests.size(), 2u);
}

TEST_F(QrScreen, TorchSwitchesOnlyWhileTheCameraRuns) {
    QRDecodeTest& s = qr();
    ASSERT_TRUE(s.tap("torchButton"));
    EXPECT_TRUE(s.isTorchOn);
    EXPECT_TRUE(camera->torch);
    // The flag, the camera and the button picture must change together, so all three are checked
    // after each switch.
    EXPECT_EQ(s.torchImage->image, s.torchOnSprite);
    s.toggleTorch();
    EXPECT_FALSE(s.isTorchOn);
    EXPECT_FALSE(camera->torch);
    EXPECT_EQ(s.torchImage->image, s.torchOffSprite);

    // With the camera stopped, a press must not even set the flag, or the button would claim a
    // light that is not on.
    s.Stop();
    s.toggleTorch();
    EXPECT_FALSE(s.isTorchOn);
    EXPECT_FALSE(camera->torch);
}

TEST_F(QrScreen, BackGoesToTheWebScreenAtTheMainAddress) {
    // A value that differs from the main address, so the check below proves that the button wrote
    // it.
    mydata().runner = "0";
    ASSERT_TRUE(qr().tap("geriButton"));
    // The change of scene is looked at only after a frame has run.
    host.runner().frames(1);
    EXPECT_EQ(mydata().runner, mydata().mainUrl);
    EXPECT_EQ(scene(), "giris");
}

// The back key first closes a message shown on the panel, as Kapat does, so that a
// wrong code is one press from scanning again; the next press leaves the screen.
TEST_F(QrScreen, TheBackKeyClosesTheMessageBeforeItLeaves) {
    // A refusal leaves its message on the panel with the screen still open, which is the state the
    // first key press has to deal with.
    http.reply(FakeHttpClient::ok(R"({"status":false,"message":"Bu QR koda ait test bulunamadı."})"));
    show("ZNV-99-9999");
    ASSERT_TRUE(qr().cgPanel->shown());
    host.engine().backKey();
    host.runner().frames(1);
    EXPECT_EQ(scene(), "qr_cam");
    EXPECT_FALSE(qr().cgPanel->shown());
    host.engine().backKey();
    host.runner().frames(1);
    EXPECT_EQ(scene(), "giris");
}

// A null decoder is a valid argument. Each public action is called once to show that none of them
// uses the pointer unchecked.
TEST(QrScreenWithoutDecoder, ButtonsStillWork) {
    HeadlessHost host;
    host.registry.add(std::string(QRDecodeTest::kSceneName),
                      [](const Services& s) { return std::make_unique<QRDecodeTest>(s, nullptr); });
    host.start(std::string(QRDecodeTest::kSceneName));
    QRDecodeTest& s = host.scene<QRDecodeTest>();
    EXPECT_EQ(s.e_qrController, nullptr);
    s.Reset();
    s.Play();
    s.Stop();
    s.toggleTorch();  // no camera either: nothing happens
    EXPECT_FALSE(s.isTorchOn);
    // The frame updates must cope with the missing decoder and camera as well, not just the button
    // actions.
    host.runner().frames(3);
}

}  // namespace
}  // namespace zenvor::testing

namespace zenvor::testing {
namespace {

// No camera at all, or one that fails to open: the screen says so where the code's
// text would stand, and stops showing a scan line that looks for nothing.
TEST(QrScreenCamera, WithoutAWorkingCameraTheScreenSaysSo) {
    // The first pass leaves host.camera unset; the second supplies a camera that reports an error
    // on opening. Both must end in the same text.
    for (const bool attached : {false, true}) {
        ResetMyData(Settings{});
        HeadlessHost host;
        if (attached)
            host.camera = [](const CameraSettings&) {
                auto cam = std::make_unique<FrameListCamera>(std::vector<cv::Mat>{});
                // Any error will do here, since the screen is expected to show the same text as
                // with no camera at all.
                cam->failWithError = 3;
                return cam;
            };
        host.registry.add(std::string(QRDecodeTest::kSceneName), [](const Services& s) {
            return std::make_unique<QRDecodeTest>(s, std::make_unique<FakeQrDecoder>());
        });
        host.start(std::string(QRDecodeTest::kSceneName));
        // The text is checked after two frames, so the screen has had time to find out that no
        // picture is coming.
        host.runner().frames(2);
        auto& qr = host.scene<QRDecodeTest>();
        EXPECT_EQ(qr.UiText->text, texts::kNoCamera) << (attached ? "failing camera" : "no camera");
        EXPECT_FALSE(qr.scanLineObj->shown()) << (attached ? "failing camera" : "no camera");
    }
}

}  // namespace
}  // namespace zenvor::testing
