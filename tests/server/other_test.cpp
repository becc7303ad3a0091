// Score text, student sign-in, QR pictures and the health check.
#include <gtest/gtest.h>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <opencv2/imgcodecs.hpp>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

// Requests score texts, student sign-ins, QR pictures and the health check by GET and compares the
// plain replies, decoding the pictures back into their codes. Each test gets its own server with
// the fixture data. get() reports a failed connection without stopping the test, since a fatal
// assertion can't be used in a function that returns a value.
class ServerOther : public ::testing::Test {
protected:
    void SetUp() override { srv.addFixture(); }
    httplib::Result get(const std::string& path) {
        auto res = srv.client().Get(path.c_str());
        EXPECT_TRUE(res) << path;
        return res;
    }
    TestServer srv;
};

TEST_F(ServerOther, ScoreTextFollowsTheTestsRule) {
    NewResult better;
    better.ownerUid = "x";
    better.sid = "201";
    // A stored net of 15 on test 201 is the mark to beat: nets of 0 and 9 come second, 17.50 comes
    // first.
    better.net = 15;
    srv.store.addResult(better);
    struct Row { std::string query; std::string text; };
    // The second row works out as 10 - 4/4 = 9 net and 9 / 20 * 100 = 45 points. The total stays
    // at 2 through the first three rows, the stored result plus the one asked about, so asking
    // stores nothing.
    const Row rows[] = {
        // the app sends zeros and an empty ogrcevap
        {"uid=U&dogru=0&bos=0&yanlis=0&sid=ZNV-20-0001&ogrcevap=", "Net: 0.00 - Puan: 0.00 - Sıralama: 2 / 2"},
        // four wrong cancel one right on test 201; 20 questions
        {"uid=U&dogru=10&bos=6&yanlis=4&sid=ZNV-20-0001&ogrcevap=", "Net: 9.00 - Puan: 45.00 - Sıralama: 2 / 2"},
        {"uid=U&dogru=18&bos=0&yanlis=2&sid=ZNV-20-0001&ogrcevap=", "Net: 17.50 - Puan: 87.50 - Sıralama: 1 / 2"},
        // wrong answers cost nothing on test 202; 30 questions
        {"uid=U&dogru=15&bos=5&yanlis=10&sid=ZNV-30-0001&ogrcevap=", "Net: 15.00 - Puan: 50.00 - Sıralama: 1 / 1"},
    };
    for (const Row& row : rows) {
        auto res = get("/run.php?" + row.query);
        EXPECT_EQ(res->status, 200) << row.query;
        EXPECT_EQ(res->body, row.text) << row.query;
    }
    EXPECT_EQ(get("/run.php?uid=U&dogru=a&bos=0&yanlis=0&sid=ZNV-20-0001&ogrcevap=")->status, 400);
}

TEST_F(ServerOther, StudentSignInHandsOutTheUserIdAfterOK) {
    auto ok = get(std::string("/aos-giris.php?ogrenci&verigonder=") + kStudentCode);
    EXPECT_EQ(ok->body, "OK|2001");
    // The app treats any reply containing "OK" as success.
    for (const char* code : {"", "KOD-2002", "KOD-2001%20", "%27%20OR%20%271%27%3D%271"}) {
        auto refused = get(std::string("/aos-giris.php?ogrenci&verigonder=") + code);
        // The last code decodes to ' OR '1'='1 and must fail like any unknown code.
        EXPECT_EQ(refused->body.find("OK"), std::string::npos) << code;
    }
}

TEST_F(ServerOther, QrPictureDecodesToTheTestsCode) {
    for (const char* code : {"ZNV-20-0001", "ZNV-30-0001", "ZNV-40-0001"}) {
        auto res = get(std::string("/qr/") + code + ".png");
        ASSERT_EQ(res->status, 200) << code;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        std::vector<unsigned char> bytes(res->body.begin(), res->body.end());
        // Grayscale gives one byte a pixel, the layout that Lum announces below. Undecodable bytes
        // give an empty image, not an exception.
        cv::Mat image = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(image.empty()) << code;
        // The view only points into image, which must stay alive until the barcode has been read.
        ZXing::ImageView view(image.data, image.cols, image.rows, ZXing::ImageFormat::Lum);
        auto result = ZXing::ReadBarcode(view);
        ASSERT_TRUE(result.isValid()) << code;
        EXPECT_EQ(result.text(), code);
    }
    EXPECT_EQ(get("/qr/ZNV-99-0001.png")->status, 404);
}

TEST_F(ServerOther, HealthCheckAndUnknownPaths) {
    EXPECT_EQ(get("/healthz")->body, "ok");
    EXPECT_EQ(get("/nerede.php")->status, 404);
}

}  // namespace
}  // namespace zenvor::server::servertest
