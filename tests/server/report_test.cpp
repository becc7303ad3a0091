// The report server: catalogue document, ranking figures, result list and deletion.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "harness.h"

namespace zenvor::server::servertest {
namespace {

// Asks the report server for its catalogue, ranking, result list and deletions, and checks the
// replies against results placed directly in the store. addResult() plants a result for a device
// and returns its id; listedIds() checks the form of a list reply and gives back the ids in it, so
// tests can compare the two. Every test starts from a new server with the three fixture tests,
// which is why totals such as four catalogue lines can be exact.
class ServerReports : public ::testing::Test {
protected:
    void SetUp() override { srv.addFixture(); }

    httplib::Result get(const std::string& path) {
        auto res = srv.client().Get(path.c_str());
        EXPECT_TRUE(res) << path;
        return res;
    }

    std::int64_t addResult(const std::string& owner, const std::string& sid, double net,
                           const std::string& il = "34", const std::string& ilce = "5") {
        NewResult r;
        r.ownerUid = owner;
        r.sid = sid;
        r.net = net;
        // The count of right answers is the net with its fraction cut off, so a net of 4 is listed
        // as "4" right.
        r.dogru = static_cast<int>(net);
        r.oc = "AB C";
        r.il = il;
        r.ilce = ilce;
        return srv.store.addResult(r);
    }

    // Checks the list form the app reads and returns the listed ids in order.
    std::vector<std::string> listedIds(const std::string& body) {
        auto top = positions(body);
        // Not fatal, because the function returns a value. The check below therefore repeats the
        // size before touching top[2].
        EXPECT_EQ(top.size(), 3u);
        std::vector<std::string> ids;
        if (top.size() != 3 || !top[2].is_array()) {
            // Without this failure a broken reply would look like an empty list, and tests that
            // expect no results would pass.
            ADD_FAILURE() << "third member is not an array: " << body;
            return ids;
        }
        for (const auto& item : top[2]) {
            // An ordered_json object keeps its members in the order of the text, so the values can
            // be read by position.
            std::vector<nlohmann::ordered_json> fields(item.begin(), item.end());
            EXPECT_GE(fields.size(), 7u);
            for (std::size_t i = 0; i < 7 && i < fields.size(); ++i) EXPECT_TRUE(fields[i].is_string()) << i;
            ids.push_back(fields.at(0).get<std::string>());
        }
        return ids;
    }

    TestServer srv;
};

TEST_F(ServerReports, CatalogueDocumentHoldsDateAndSevenFieldsPerTest) {
    // The title holds &, < and >, which have to be escaped in the XML and come back unchanged once
    // parsed. The empty second value and the closing 0 do not appear in the line expected below.
    srv.store.addTests({{301, "", "9", "Ölçme & Değerlendirme <1>", "Ünite", "Kitap", "Fen", "ABCDE", 0}});
    auto res = get("/vantrel/optik.php");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
    pugi::xml_node data = doc.child("data");
    EXPECT_FALSE(std::string(data.child("tarih").text().get()).empty());
    std::vector<std::string> lines;
    for (auto t : data.child("testler").children("test")) lines.push_back(t.text().get());
    // Three tests from the fixture and the one added above, which comes last.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "201|8|Deneme 1|Sayılar|Matematik 8|Matematik|" + key(20));
    EXPECT_EQ(lines[3], "301|9|Ölçme & Değerlendirme <1>|Ünite|Kitap|Fen|ABCDE");
}

TEST_F(ServerReports, CatalogueDateChangesWithTheCatalogue) {
    // The clock stands still during the test, so a date taken from the time alone would be the
    // same before and after.
    auto before = srv.store.catalogueDate();
    srv.store.addTests({{302, "", "9", "T", "U", "K", "B", "AB", 0}});  // same second
    EXPECT_NE(srv.store.catalogueDate(), before);
}

TEST_F(ServerReports, CatalogueRefusesFieldsThatWouldBreakTheLine) {
    // The | in the title would add an eighth field to the line. The next call is refused for its
    // answer key, "ABX".
    EXPECT_THROW(srv.store.addTests({{303, "", "9", "A|B", "U", "K", "B", "AB", 0}}), std::invalid_argument);
    EXPECT_THROW(srv.store.addTests({{304, "", "9", "T", "U", "K", "B", "ABX", 0}}), std::invalid_argument);
    // Neither refused test was stored: the three from the fixture are what is left.
    EXPECT_EQ(srv.store.tests().size(), 3u);
}

TEST_F(ServerReports, RankingAnswersAveragesAsNumbersAndCountsAsTexts) {
    // The three results on test 201 differ in place so that each average takes in a different
    // group: two share province 34 and one of those is in district 5. The result on test 202 must
    // stay out of them all.
    addResult("cihaz-1", "201", 10, "34", "5");
    addResult("cihaz-2", "201", 6, "34", "7");
    addResult("cihaz-3", "201", 2, "6", "1");
    addResult("cihaz-4", "202", 20, "34", "5");  // another test
    auto res = get("/vantrel/ranker.php?uid=cihaz-5&sid=201&ilce=5&il=34&score=14.00&d=14&y=0&oc=AB%20C&b=6");
    ASSERT_EQ(res->status, 200);
    auto body = nlohmann::json::parse(res->body);
    // Indexing a missing member yields null, so an absent figure fails the type check here.
    for (const char* m : {"genelOrtalama", "ilOrtalama", "ilceOrtalama"}) EXPECT_TRUE(body[m].is_number()) << m;
    for (const char* m : {"genelKatilim", "ilKatilim", "ilceKatilim"}) EXPECT_TRUE(body[m].is_string()) << m;
    // The new result counts: (10 + 6 + 2 + 14) / 4, (10 + 6 + 14) / 3, (10 + 14) / 2.
    EXPECT_DOUBLE_EQ(body["genelOrtalama"].get<double>(), 8.0);
    // 30 / 3 = 10 for the province; the district has 24 / 2 = 12.
    EXPECT_DOUBLE_EQ(body["ilOrtalama"].get<double>(), 10.0);
    EXPECT_DOUBLE_EQ(body["ilceOrtalama"].get<double>(), 12.0);
    EXPECT_EQ(body["genelKatilim"], "4");
    EXPECT_EQ(body["ilKatilim"], "3");
    EXPECT_EQ(body["ilceKatilim"], "2");
}

TEST_F(ServerReports, RankingStoresTheResultOnceForTheDevice) {
    const std::string path = "/vantrel/ranker.php?uid=cihaz-9&sid=202&ilce=1&il=6&score=7,25&d=8&y=3&oc=AB%20C&b=19";
    get(path);
    get(path);  // the same button pressed twice
    auto list = srv.store.resultsFor("cihaz-9");
    // Two identical requests leave one result, so the ranking call can be repeated.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].oc, "AB C");
    // The score came with a comma, "7,25", and is read as 7.25.
    EXPECT_DOUBLE_EQ(list[0].net, 7.25);
    EXPECT_EQ(list[0].bos, 19);
}

TEST_F(ServerReports, RankingRefusesMissingOrMalformedValues) {
    // One fault a row: empty uid, empty sid, a word as score, a letter as count, and b left out
    // altogether.
    const std::string rows[] = {
        "/vantrel/ranker.php?uid=&sid=201&ilce=1&il=6&score=1&d=1&y=0&oc=A&b=0",
        "/vantrel/ranker.php?uid=c&sid=&ilce=1&il=6&score=1&d=1&y=0&oc=A&b=0",
        "/vantrel/ranker.php?uid=c&sid=201&ilce=1&il=6&score=bir&d=1&y=0&oc=A&b=0",
        "/vantrel/ranker.php?uid=c&sid=201&ilce=1&il=6&score=1&d=x&y=0&oc=A&b=0",
        "/vantrel/ranker.php?uid=c&sid=201&ilce=1&il=6&score=1&d=1&y=0&oc=A",
    };
    for (const std::string& path : rows) EXPECT_EQ(get(path)->status, 400) << path;
    // Four of the five rows use the uid "c", so a result stored despite the 400 would show up
    // here.
    EXPECT_TRUE(srv.store.resultsFor("c").empty());
}

TEST_F(ServerReports, ListIsThreeMembersWithResultsNewestFirst) {
    auto older = addResult("cihaz-1", "201", 3);
    auto newer = addResult("cihaz-1", "202", 4);
    addResult("cihaz-2", "201", 5);
    auto res = get("/ditrask/api.php?action=sonuclari_getir&uid=cihaz-1");
    // The device's two results are on different tests, so the list spans tests. The result of
    // cihaz-2 must not appear.
    EXPECT_EQ(listedIds(res->body), (std::vector<std::string>{std::to_string(newer), std::to_string(older)}));
    auto first = nlohmann::ordered_json::parse(res->body)["sonuclar"][0];
    std::vector<nlohmann::ordered_json> fields(first.begin(), first.end());
    EXPECT_EQ(fields[1], "4");           // dogru
    EXPECT_EQ(fields[4], "202");         // sid
    // The date can be a constant because the test server's clock does not follow real time.
    EXPECT_EQ(fields[5], "01.09.2024 10:00");  // tarih
    EXPECT_EQ(fields[6], "AB C");        // oc, blank kept
}

TEST_F(ServerReports, ListOfAnUnknownOrMissingDeviceIsEmptyButKeepsItsForm) {
    addResult("cihaz-1", "201", 3);
    // Unknown, empty and SQL-like uids each give an empty list. The last row sends the deletion
    // action to the listing address for a device that has a result, and still gets the empty form.
    for (const char* path : {"/ditrask/api.php?action=sonuclari_getir&uid=yok",
                             "/ditrask/api.php?action=sonuclari_getir&uid=",
                             "/ditrask/api.php?action=sonuclari_getir&uid=%27%20OR%20%271%27%3D%271",
                             "/ditrask/api.php?action=sonuclari_sil&uid=cihaz-1"})
        EXPECT_TRUE(listedIds(get(path)->body).empty()) << path;
}

TEST_F(ServerReports, DeletionRemovesOnlyTheDevicesOwnResult) {
    auto mine = addResult("cihaz-1", "201", 3);
    auto kept = addResult("cihaz-1", "202", 4);
    auto theirs = addResult("cihaz-2", "201", 5);

    // The id exists but belongs to cihaz-2, so the uid and the id have to match together.
    auto refused = get("/vantrel/api.php?action=sonuclari_sil&uid=cihaz-1&sonuc_id=" + std::to_string(theirs));
    EXPECT_EQ(positions(refused->body).at(0), false);
    EXPECT_EQ(listedIds(refused->body).size(), 2u);  // the device's own list, unchanged
    EXPECT_EQ(srv.store.resultsFor("cihaz-2").size(), 1u);

    auto deleted = get("/vantrel/api.php?action=sonuclari_sil&uid=cihaz-1&sonuc_id=" + std::to_string(mine));
    EXPECT_EQ(positions(deleted->body).at(0), true);
    // A deletion reply carries the list as it stands afterwards, so the app needs no second
    // request.
    EXPECT_EQ(listedIds(deleted->body), std::vector<std::string>{std::to_string(kept)});
}

TEST_F(ServerReports, DeletionWithMalformedIdsDeletesNothing) {
    addResult("cihaz-1", "201", 3);
    // A parser that stopped at the first odd character would read the third value as id 1. The
    // last value is larger than a signed 64-bit integer can hold.
    for (const char* id : {"", "abc", "1%20OR%201%3D1", "-1", "99999999999999999999"}) {
        auto res = get(std::string("/vantrel/api.php?action=sonuclari_sil&uid=cihaz-1&sonuc_id=") + id);
        EXPECT_EQ(positions(res->body).at(0), false) << id;
    }
    EXPECT_EQ(srv.store.resultsFor("cihaz-1").size(), 1u);
}

TEST_F(ServerReports, PercentEncodedQueryValuesArriveDecoded) {
    // uid "cihaz ü&1", oc "A B+C": the blank, the plus and the ampersand survive.
    get("/vantrel/ranker.php?uid=cihaz%20%C3%BC%261&sid=201&ilce=5&il=34&score=1&d=1&y=0&oc=A%20B%2BC&b=19");
    auto list = srv.store.resultsFor("cihaz ü&1");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].oc, "A B+C");
    // The same encoded uid has to find the result again, so the listing decodes it just as the
    // ranking did.
    EXPECT_EQ(listedIds(get("/ditrask/api.php?action=sonuclari_getir&uid=cihaz%20%C3%BC%261")->body).size(), 1u);
}

}  // namespace
}  // namespace zenvor::server::servertest
