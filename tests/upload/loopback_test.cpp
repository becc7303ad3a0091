// The QR screen and the scanning screen against real servers on loopback: the
// reference server for the whole road, and misbehaving servers for the faults.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "catalogue/qr/lookup_request.h"
#include "catalogue/qr/qr_screen.h"
#include "fault_server.h"
#include "platform/net/curl_http_client.h"
#include "outbox/upload_request.h"
#include "scan_screen/scan_fixture.h"
#include "server/harness.h"
#include "upload.h"
#include "text/decimal.h"

namespace zenvor::testing {
namespace {

using scan::ScanManager;
namespace servertest = server::servertest;

// Steps frames until `done` holds, giving the network a moment between frames.
bool StepUntil(HeadlessHost& host, const std::function<bool()>& done) {
    // The result is passed on so that callers can assert it and stop, instead of checking a screen
    // that never reached the awaited state.
    return host.runner().untilInRealTime(done);
}

// Limits the connection to 2 seconds and the whole request to `totalMs`, 5 seconds unless a caller
// asks for another value.
HttpOptions Quick(long totalMs = 5000) {
    HttpOptions o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = totalMs;
    return o;
}

// The server's own QR picture of `code`, on a grey 640 x 480 camera frame.
cv::Mat QrFrame(const servertest::TestServer& srv, const std::string& code) {
    auto res = srv.client().Get(("/qr/" + code + ".png").c_str());
    if (!res || res->status != 200) throw std::runtime_error("no QR picture");
    // IMREAD_COLOR yields three channels even for a grey PNG, which the BGR to RGBA conversion
    // below relies on.
    const cv::Mat bgr = cv::imdecode(std::vector<uchar>(res->body.begin(), res->body.end()),
                                     cv::IMREAD_COLOR);
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    cv::Mat frame(480, 640, CV_8UC4, cv::Scalar(230, 230, 230, 255));
    // frame(Rect) is a view into the frame, so copyTo writes the picture in place. Centring uses
    // half the spare space: a picture 300 wide and high would start at x 170 and y 90. One larger
    // than 640 x 480 would give a rectangle outside the frame, and OpenCV would throw.
    rgba.copyTo(frame(cv::Rect((640 - rgba.cols) / 2, (480 - rgba.rows) / 2, rgba.cols, rgba.rows)));
    return frame;
}

// 14 right, 4 wrong, 2 empty against `key`.
std::string Answers14Right4Wrong2Empty(const std::string& key) {
    std::string a = key.substr(0, 14);
    // Questions 14 to 17 get a letter that is sure to differ from the key: B where the key has A,
    // and A everywhere else. The two spaces added below are the blanks at 18 and 19, which makes
    // 20 answers in all.
    for (int q = 14; q < 18; ++q) a += key[q] == 'A' ? 'B' : 'A';
    return a + "  ";
}

// Follows one result the whole way: the QR picture is decoded from camera frames, the lookup fills
// mydata(), the scanning screen reads the sheet against that key, and the upload is checked
// through the server's own list. Each stage uses what the one before it left behind, so the waits
// must stay in this order.
TEST(Loopback, QrLookupThenScanThenUploadShowsUpInTheServersList) {
    servertest::TestServer srv;
    srv.addFixture();
    const std::string token = srv.store.openSession(srv.ayse.id);
    const std::string key = servertest::key(20);
    const std::string answers = Answers14Right4Wrong2Empty(key);

    CurlHttpClient http(Quick());
    HeadlessHost host;
    host.http = &http;
    host.preferences.set("token", token);
    ResetMyData(Settings{});
    // Set after ResetMyData, which would otherwise be free to replace it, and before the first
    // scene starts.
    mydata().mainUrl = "http://127.0.0.1:" + std::to_string(srv.port);
    int cameras = 0;
    const cv::Mat qrFrame = QrFrame(srv, "ZNV-20-0001");
    const cv::Mat sheet = scan::testing::SheetFrame("00000", answers, "12345");
    host.camera = [&](const CameraSettings&) {
        // The count of opened cameras decides the picture: the first one, for the QR screen, sees
        // the code, and the later ones see the sheet. An extra camera opened on the QR screen
        // would use up the code picture.
        const cv::Mat& f = cameras++ == 0 ? qrFrame : sheet;
        return std::make_unique<FrameListCamera>(std::vector<cv::Mat>(100, f));
    };
    RegisterQrScene(host.registry);
    scan::RegisterScanScene(host.registry, nullptr);
    host.registry.add<Scene>("giris");

    host.start("qr_cam");
    // If the wait runs out, the text on the QR panel is printed, which usually tells why the
    // lookup did not lead on.
    ASSERT_TRUE(StepUntil(host, [&] { return host.engine().currentSceneName() == "optik_oku"; }))
        << host.scene<QRDecodeTest>().txtLoading->text;
    EXPECT_EQ(mydata().qr, "ZNV-20-0001");
    EXPECT_EQ(mydata().ftest.answers, key);
    EXPECT_EQ(mydata().ftest.test_no, "201");
    EXPECT_EQ(mydata().ftest.type, 4);

    ASSERT_TRUE(StepUntil(host, [&] {
        // The scene is looked up afresh on every step and tested for null, because this runs while
        // scenes may still be changing.
        ScanManager* s = host.engine().currentScene<ScanManager>();
        return s != nullptr && s->scanningIsFinished;
    }));
    ScanManager& scan = host.scene<ScanManager>();
    EXPECT_EQ(scan.dogru, 14);
    EXPECT_EQ(scan.yanlis, 4);
    EXPECT_EQ(scan.bos, 2);
    // 14 right and 4 wrong give 13, so the four wrong answers together cost one right answer; the
    // two blanks cost nothing.
    EXPECT_DOUBLE_EQ(scan.net, 13);
    EXPECT_EQ(scan.ogrenci_no, "12345");

    ASSERT_TRUE(scan.tap("gonderButton"));
    // The text stays empty while the request is under way, so its first content marks the end of
    // the upload.
    ASSERT_TRUE(StepUntil(host, [&] { return !scan.txtLoading->text.empty(); }));
    EXPECT_EQ(scan.txtLoading->text, "Sonucunuz kaydedildi.");
    EXPECT_TRUE(scan.raporalBtn->shown());
    EXPECT_TRUE(scan.yenioptikBtn->shown());
    EXPECT_FALSE(scan.sonucPanel->shown());

    auto list = srv.client().Get(
        ("/ditrask/api.php?action=sonuclari_getir&uid=" + srv.ayse.uid).c_str());
    ASSERT_TRUE(list);
    const auto results = nlohmann::ordered_json::parse(list->body)["sonuclar"];
    // Exactly one entry: a single tap must not store the result twice.
    ASSERT_EQ(results.size(), 1u) << list->body;
    const auto& r = results[0];
    EXPECT_EQ(r["dogru"], "14");
    EXPECT_EQ(r["yanlis"], "4");
    EXPECT_EQ(r["bos"], "2");
    EXPECT_EQ(r["sid"], "201");
    // `answers` ends in two spaces, so equality also proves that trailing blanks survive the
    // upload and the server's storage.
    EXPECT_EQ(r["oc"], answers);
    EXPECT_EQ(r["net"], "13.00");
    // Compared with the screen's own score, written with two decimals, so the test does not fix
    // the scoring formula.
    EXPECT_EQ(r["puan"], text::TwoDecimals(scan.puan));
    EXPECT_EQ(r["ogrenci_no"], "12345");
}

// No token is put into the preferences here. The code is handed straight to qrScanFinished, so
// neither a camera nor a decoded picture is needed.
TEST(Loopback, WithoutATokenTheServerRefusesTheLookupAndTheScreenSaysSo) {
    servertest::TestServer srv;
    srv.addFixture();
    CurlHttpClient http(Quick());
    HeadlessHost host;
    host.http = &http;
    ResetMyData(Settings{});
    mydata().mainUrl = "http://127.0.0.1:" + std::to_string(srv.port);
    RegisterQrScene(host.registry);
    host.start("qr_cam");
    QRDecodeTest& qr = host.scene<QRDecodeTest>();
    qr.qrScanFinished("ZNV-20-0001");
    ASSERT_TRUE(StepUntil(host, [&] { return !qr.txtLoading->text.empty(); }));
    EXPECT_EQ(qr.txtLoading->text, "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız.");
    EXPECT_EQ(host.engine().currentSceneName(), "qr_cam");
}

struct FaultRow {
    const char* name;
    std::optional<Fault> fault;  // none: nothing listens
    const char* message;
};

// The message depends on whether a complete reply arrived. Truncated JSON and the HTML page both
// come as whole HTTP replies whose content is useless, so they give the unexpected-reply text. In
// the other rows the exchange itself fails or ends in status 500, which gives the upload-failed
// text.
const FaultRow kFaultRows[] = {
    {"server down", std::nullopt, outbox::kUploadFailedMessage},
    {"HTTP 500", Fault::Http500, outbox::kUploadFailedMessage},
    {"reply cut short", Fault::CutShort, outbox::kUploadFailedMessage},
    {"truncated JSON", Fault::TruncatedJson, outbox::kUnexpectedReplyMessage},
    {"not JSON", Fault::NotJson, outbox::kUnexpectedReplyMessage},
    {"never answers", Fault::NeverAnswers, outbox::kUploadFailedMessage},
};

// A server for the row; the URL it answers on.
struct RowServer {
    explicit RowServer(const FaultRow& row) {
        // Exactly one of the two optionals is filled. They are built in place because FaultServer
        // holds a mutex and can be neither copied nor moved.
        if (row.fault) fault.emplace(*row.fault); else dead.emplace();
    }
    std::string url() const { return fault ? fault->url() : dead->url(); }
    // Short only where the time-out is what ends the request.
    static HttpOptions options(const FaultRow& row) {
        // 400 ms lies far below the 20 seconds for which the server holds its reply, so the
        // client's limit always comes first.
        return Quick(row.fault == Fault::NeverAnswers ? 400 : 5000);
    }
    std::optional<FaultServer> fault;
    std::optional<DeadPort> dead;
};

TEST(LoopbackFaults, TheScanningScreenEndsEachFaultWithItsMessage) {
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.name);
        // Declared before the client and the screen, so it is destroyed after them and the address
        // stays occupied for the whole row.
        RowServer server(row);
        CurlHttpClient http(RowServer::options(row));
        scan::testing::ScanScreen screen{scan::testing::Frames{scan::testing::BlankFrame()}};
        screen.host.http = &http;
        ScanManager& scan = screen.open();
        // Set after open(), just before sending: the address has to be in place when the request
        // is built.
        mydata().mainUrl = server.url();
        scan.ogrenci_no = "1";
        scan.press("sendResult");
        ASSERT_TRUE(StepUntil(screen.host, [&] { return !scan.txtLoading->text.empty(); }));
        EXPECT_EQ(scan.txtLoading->text, row.message);
        // The loading picture must be gone too; a message beside a picture still showing would
        // look like a request under way.
        EXPECT_EQ(scan.cgLoadingImage->opacity, 0);
        EXPECT_TRUE(scan.tap("kapatButton"));
        EXPECT_TRUE(scan.sonucPanel->shown());  // can be sent again
    }
}

TEST(LoopbackFaults, TheQrScreenEndsEachFaultWithItsMessage) {
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.name);
        RowServer server(row);
        CurlHttpClient http(RowServer::options(row));
        HeadlessHost host;
        host.http = &http;
        ResetMyData(Settings{});
        mydata().mainUrl = server.url();
        RegisterQrScene(host.registry);
        host.start("qr_cam");
        QRDecodeTest& qr = host.scene<QRDecodeTest>();
        // Stands in for the decoder's report, so each row tests the lookup alone.
        qr.qrScanFinished("ZNV-20-0001");
        ASSERT_TRUE(StepUntil(host, [&] { return !qr.txtLoading->text.empty(); }));
        EXPECT_EQ(qr.txtLoading->text, row.message);  // the lookup uses the same two texts
        EXPECT_TRUE(qr.cgPanel->shown());
    }
}

TEST(LoopbackFaults, TheCommandLineLookupEndsEachFaultWithItsMessage) {
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.name);
        RowServer server(row);
        CurlHttpClient http(RowServer::options(row));
        const LookupReply reply = cli::LookUpTest(http, server.url(), "ZNV-20-0001", "t");
        // The exact outcome differs between rows, as a lost connection and an unreadable body are
        // different kinds of failure, so only Found is ruled out and the message does the telling.
        EXPECT_NE(reply.outcome, LookupReply::Outcome::Found);
        EXPECT_EQ(reply.message, row.message);
    }
}

}  // namespace
}  // namespace zenvor::testing
