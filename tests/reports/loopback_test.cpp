// The reports screen against the reference server on loopback: the device's list,
// then deleting one of its results.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "catalogue/catalogue_fixture.h"
#include "platform/headless/headless_host.h"
#include "platform/net/curl_http_client.h"
#include "results/reports/raporal.h"
#include "server/harness.h"
#include "state/mydata.h"

namespace zenvor::testing {
namespace {

namespace servertest = server::servertest;
using reports::raporal;

// Replies come over a real socket, so the wait runs in real time instead of stepping a fixed
// number of frames.
bool StepUntil(HeadlessHost& host, const std::function<bool()>& done) {
    return host.runner().untilInRealTime(done);
}

class ReportsLoopback : public CatalogueFixture {};

TEST_F(ReportsLoopback, ListsTheDevicesResultsAndDeletesOne) {
    servertest::TestServer srv;
    srv.addFixture();
    // The same uid goes into the stored results and into mydata(), since the list is asked for by
    // uid.
    const std::string device = "6655A1B2-1F3C5D7E-2A4B6C8D";
    server::NewResult r;
    r.ownerUid = device;
    r.sid = "201";
    r.dogru = 12;
    r.yanlis = 3;
    r.bos = 5;
    r.oc = "AB C";
    srv.store.addResult(r);
    // The record r is reused, so the second result differs from the first only in dogru, and the
    // third only in its owner.
    r.dogru = 8;
    srv.store.addResult(r);
    r.ownerUid = "another-device";
    srv.store.addResult(r);

    // Test 201 matches the sid of the results; the row's book and test name are looked up through
    // it.
    MakePackaged({MakeTest("201", "8", "Sayılar", "Matematik 8", "Deneme 1", servertest::key(20))});
    ResetMyData(Settings{});
    // Must follow the reset, which replaces the state the uid is kept in.
    mydata().uid = device;
    Settings settings;
    // The port is known only once the server is running.
    settings.reportUrl = "http://127.0.0.1:" + std::to_string(srv.port);
    CurlHttpClient http(servertest::loopbackHttp());
    HeadlessHost host;
    host.http = &http;
    host.settings = &settings;
    const DatabaseOptions db{assets(), data(), {}};
    host.registry.add("raporal", [db](const Services& s) { return std::make_unique<raporal>(s, db, nullptr); });

    host.start("raporal");
    auto& screen = host.scene<raporal>();
    ASSERT_TRUE(StepUntil(host, [&] { return screen.gridLayout->rowCount() == 2; })) << screen.txtDurum->text;
    // Newest first.
    EXPECT_EQ(screen.gridLayout->row(0)->find<Label>("txtSonuc")->text, "Doğru : 8  -  Yanlış : 3  -  Boş : 5");
    EXPECT_EQ(screen.gridLayout->row(1)->find<Label>("txtTest")->text, "Matematik 8 - Deneme 1");

    // Row 0 is the newest result, the one with 8 right.
    screen.press("selectRapor", screen.gridLayout->row(0)->find<Button>("secButton"));
    // The id is copied before the delete, to be compared with what the server still holds.
    const std::string deleted = mydata().secilenSonuc->id;
    screen.press("sonucSil");
    ASSERT_TRUE(StepUntil(host, [&] { return screen.gridLayout->rowCount() == 1; })) << screen.txtDurum->text;
    // The result with 12 right is the one left, on the screen and below in the store; the other
    // device's result must be untouched.
    EXPECT_EQ(mydata().sonuclar[0].dogru, "12");
    ASSERT_EQ(srv.store.resultsFor(device).size(), 1u);
    EXPECT_NE(std::to_string(srv.store.resultsFor(device)[0].id), deleted);
    EXPECT_EQ(srv.store.resultsFor("another-device").size(), 1u);
}

}  // namespace
}  // namespace zenvor::testing
