// Values no test can give are refused where they come in, the running figures
// of a test always equal a recount of its results, and a database that already
// holds poisoned rows is repaired when it is opened.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "fuzz/hostile_text.h"
#include "harness.h"

namespace zenvor::server::servertest {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Each test starts with its own server holding the fixture, plus a session for ayse whose token
// goes with the uploads and device registrations.
class ServerPoison : public ::testing::Test {
protected:
    void SetUp() override {
        srv.addFixture();  // test 201: 20 questions, type 4
        token = srv.store.openSession(srv.ayse.id);
    }
    // True only when a reply came and its first JSON value is true, so a refusal is read from the
    // body, not from the HTTP status. Student number and answers stay fixed; a row differs in its
    // five figures alone.
    bool uploadStored(const std::string& d, const std::string& y, const std::string& b, const std::string& net,
                      const std::string& puan) {
        Parts parts = {{"action", "set_result"}, {"token", token}, {"code", "ZNV-20-0001"},
                       {"student_no", "1"}, {"question_true", d}, {"question_false", y},
                       {"question_empty", b}, {"question_net", net}, {"puan", puan}, {"user_answer", "A"}};
        auto res = srv.post("/controller/soru_havuzu/api.php", parts);
        return res && positions(res->body).at(0) == true;
    }
    TestServer srv;
    std::string token;
};

TEST_F(ServerPoison, UploadsOutsideWhatTheTestCanGiveAreRefused) {
    struct Row {
        const char* name;
        std::string d, y, b, net, puan;
        bool stored;
    };
    // Four wrong answers cancel one right here: 12 right and 4 wrong give a net of 12 - 4/4 = 11,
    // and 11 of 20 is a score of 55. All 20 wrong give -5, while the score stops at 0. The 300-
    // and 308-digit figures still fit a double, so a check for infinity alone would let them in.
    // In the last row net and score agree with the counts (20 - 20/4 = 15, score 75); only the sum
    // of 40 answers gives it away.
    const Row rows[] = {
        {"an ordinary result", "12", "4", "4", "11", "55", true},
        {"all right", "20", "0", "0", "20", "100", true},
        {"all wrong: the lowest net", "0", "20", "0", "-5", "0", true},
        {"all wrong, net rounded", "0", "20", "0", "-5.00", "0", true},
        {"a score of 300 digits", "12", "4", "4", "11", "1" + std::string(299, '0'), false},
        {"a negative score", "12", "4", "4", "11", "-1", false},
        {"a score past 100", "12", "4", "4", "11", "100.5", false},
        {"a net past the questions", "20", "0", "0", "21", "100", false},
        {"a net of 308 digits", "20", "0", "0", "1" + std::string(307, '0'), "100", false},
        {"a net below all wrong answers", "0", "20", "0", "-5.5", "0", false},
        {"counts that do not add up", "12", "4", "3", "11", "55", false},
        {"counts past the questions", "20", "20", "0", "15", "75", false},
    };
    std::size_t stored = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(uploadStored(row.d, row.y, row.b, row.net, row.puan), row.stored) << row.name;
        if (row.stored) ++stored;
    }
    // Catches an upload that is answered with a refusal but stored all the same. The four accepted
    // rows must each be kept, even the two that differ only in how -5 is written.
    EXPECT_EQ(srv.store.resultsFor(srv.ayse.uid).size(), stored);
}

TEST_F(ServerPoison, RankingRequestsWithImpossibleFiguresChangeNoFigures) {
    auto rank = [&](const std::string& uid, const std::string& score, const std::string& d, const std::string& y,
                    const std::string& b) {
        return srv.client().Get(("/vantrel/ranker.php?uid=" + uid + "&sid=201&ilce=5&il=34&score=" + score +
                                 "&d=" + d + "&y=" + y + "&b=" + b + "&oc=A").c_str());
    };
    ASSERT_EQ(rank("c1", "10", "10", "0", "10")->status, 200);
    const std::string huge = "1" + std::string(307, '0');
    for (int i = 0; i < 2; ++i) EXPECT_EQ(rank("c" + std::to_string(i + 2), huge, "20", "0", "0")->status, 400);
    EXPECT_EQ(rank("c4", "-6", "0", "20", "0")->status, 400);
    EXPECT_EQ(rank("c5", "5", "5", "5", "5")->status, 400);
    auto after = rank("c6", "6", "6", "0", "14");
    ASSERT_EQ(after->status, 200);
    auto v = positions(after->body);
    // nlohmann writes infinity and NaN as null, so an average spoiled by a huge score shows up
    // here. The check must also come before get<double>(), which throws on a value that is not a
    // number.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(v[i].is_number()) << after->body;
    // (10 + 6) / 2, from c1 and c6 alone; a stored -6 would pull it down to 10 / 3.
    EXPECT_DOUBLE_EQ(v[0].get<double>(), 8.0);
    EXPECT_EQ(v[3], "2");
}

TEST_F(ServerPoison, ADeviceIdThatIsAUsersIdIsRefused) {
    auto reg = [&](const std::string& device) {
        return positions(srv.post("/controller/fcm/api.php", {{"action", "set_fcm"}, {"token", token}, {"fcm", "f1"},
                                                            {"device_id", device}, {"os", "android"}})->body);
    };
    // The session is ayse's, so this tries another user's id as her device, and the next line her
    // own.
    EXPECT_EQ(reg(srv.mehmet.uid).at(0), false);
    EXPECT_EQ(reg(srv.ayse.uid).at(0), false);
    EXPECT_FALSE(srv.store.registration(srv.mehmet.uid));
    EXPECT_EQ(reg("cihaz-1").at(0), true);
    // Mehmet's results stay his own list's.
    NewResult r;
    r.ownerUid = srv.mehmet.uid;
    r.userId = srv.mehmet.id;
    r.sid = "201";
    r.dogru = 20;
    r.net = 20;
    srv.store.addResult(r);
    EXPECT_TRUE(srv.store.resultsFor("cihaz-1").empty());
}

// A model of the results and the figures recounted from it.
struct Model {
    struct Row { std::string sid, il, ilce, owner; double net; };
    std::map<std::int64_t, Row> rows;

    // Index 0 is the whole test, 1 the il, 2 the ilce within its il, so ilce "1" of il 34 and of
    // il 6 stay apart. Averages weigh each result, participation each owner once: an owner with
    // two results adds two to n but one to the set. A level without rows gives 0, not 0/0.
    Ranking ranking(const std::string& sid, const std::string& il, const std::string& ilce) const {
        double sum[3] = {}; std::int64_t n[3] = {};
        std::set<std::string> owners[3];
        for (const auto& [id, r] : rows) {
            if (r.sid != sid) continue;
            const bool at[3] = {true, r.il == il, r.il == il && r.ilce == ilce};
            for (int l = 0; l < 3; ++l)
                if (at[l]) { sum[l] += r.net; ++n[l]; owners[l].insert(r.owner); }
        }
        auto avg = [&](int l) { return n[l] ? sum[l] / static_cast<double>(n[l]) : 0.0; };
        return {avg(0), avg(1), avg(2), static_cast<std::int64_t>(owners[0].size()),
                static_cast<std::int64_t>(owners[1].size()), static_cast<std::int64_t>(owners[2].size())};
    }
    // Strictly greater, so equal nets share a rank: with nets 5, 4 and 4, a net of 4 has one above
    // it and stands second.
    std::int64_t above(const std::string& sid, double net) const {
        std::int64_t k = 0;
        for (const auto& [id, r] : rows) if (r.sid == sid && r.net > net) ++k;
        return k;
    }
};

TEST(ServerFigures, RunningFiguresEqualARecountThroughAddsAndDeletes) {
    FixedClock clock{fixtureTime()};
    Store store({testDatabase(), PasswordCost::minimum()}, clock);
    // The standard fixes what mt19937 yields for a seed, and the draws use plain modulo instead of
    // library distributions, so a failing step can be reproduced.
    std::mt19937 gen(7);
    auto pick = [&](std::initializer_list<const char*> from) {
        return std::string(*(from.begin() + gen() % from.size()));
    };
    Model model;
    for (int step = 0; step < 300; ++step) {
        if (model.rows.empty() || gen() % 3 != 0) {
            NewResult r;
            r.sid = pick({"201", "202"});
            r.il = pick({"34", "6"});
            r.ilce = pick({"1", "2", "3"});
            r.ownerUid = pick({"d1", "d2", "d3", "d4", "d5"});
            // Quarter steps from 0/4 - 5 = -5 to 80/4 - 5 = 15, which a double holds exactly. A
            // draw of 36 gives 4, the net ranked below, so ties can occur.
            r.net = static_cast<double>(gen() % 81) / 4.0 - 5.0;
            // Both ways of adding must keep the figures right. The id keys the model, so an id
            // returned a second time replaces its row instead of counting twice.
            const std::int64_t id = step % 2 ? store.addResult(r) : store.addResultOnce(r);
            model.rows[id] = {r.sid, r.il, r.ilce, r.ownerUid, r.net};
        } else {
            auto it = std::next(model.rows.begin(), static_cast<long>(gen() % model.rows.size()));
            ASSERT_TRUE(store.deleteResult(it->second.owner, it->first));
            model.rows.erase(it);
        }
        const std::string sid = pick({"201", "202"}), il = pick({"34", "6"}), ilce = pick({"1", "2"});
        const Ranking want = model.ranking(sid, il, ilce), got = store.ranking(sid, il, ilce);
        EXPECT_NEAR(got.genelOrtalama, want.genelOrtalama, 1e-9) << "step " << step;
        EXPECT_NEAR(got.ilOrtalama, want.ilOrtalama, 1e-9) << "step " << step;
        EXPECT_NEAR(got.ilceOrtalama, want.ilceOrtalama, 1e-9) << "step " << step;
        EXPECT_EQ(got.genelKatilim, want.genelKatilim) << "step " << step;
        EXPECT_EQ(got.ilKatilim, want.ilKatilim) << "step " << step;
        EXPECT_EQ(got.ilceKatilim, want.ilceKatilim) << "step " << step;
        const Standing s = store.standing(sid, 4.0);
        EXPECT_EQ(s.rank, 1 + model.above(sid, 4.0)) << "step " << step;
        // One wrong running figure could fail the later steps too; stopping leaves the first bad
        // step as the one reported.
        if (HasFailure()) return;
    }
}

// A database from before the figures, holding rows the checks now refuse.
TEST(ServerFigures, OpeningAnOlderDatabaseBuildsTheFiguresAndDropsPoisonedRows) {
    TempDatabaseFile file;
    // Both stores below must open the same database. Off PostgreSQL that takes a file, since an
    // in-memory database is gone once the first store closes.
    const std::string path = onPostgres() ? testDatabase() : file.path();
    FixedClock clock{fixtureTime()};
    {
        Store store({path, PasswordCost::minimum()}, clock);
        store.addTests({{201, "ZNV-20-0001", "8", "D", "S", "M", "M", key(20), 4}});
        auto& db = store.engine();
        for (const char* table : {"result_totals", "result_participants", "result_nets"})
            db.run(std::string("DROP TABLE ") + table);
        db.run("DELETE FROM schema_version");
        db.run("INSERT INTO schema_version(version) VALUES(3)");
        struct Row { const char* owner; const char* il; double net; double puan; };
        // The first three must survive, c exactly at the lowest net. The others each break one
        // bound: net 1e308, score 1e300, net -6, net 20.5 on 20 questions. The stored counts 0, 0
        // and 20 fit none of these nets, so the repair is expected to judge net and score, not the
        // counts.
        for (const Row& r : {Row{"a", "34", 10, 50}, Row{"b", "34", 14, 70}, Row{"c", "6", -5, 0},
                             Row{"x", "34", 1e308, 50}, Row{"y", "34", 12, 1e300}, Row{"z", "6", -6, 0},
                             Row{"w", "6", 20.5, 100}})
            db.run("INSERT INTO results(owner_uid, sid, code, student_no, dogru, yanlis, bos, net, puan, oc, il,"
                   " ilce, tarih) VALUES(?1, '201', '', '', 0, 0, 20, ?2, ?3, '', ?4, '1', '')",
                   {r.owner, r.net, r.puan, r.il});
    }
    Store store({path, PasswordCost::minimum()}, clock);
    const Ranking k = store.ranking("201", "34", "1");
    EXPECT_DOUBLE_EQ(k.genelOrtalama, 19.0 / 3);
    EXPECT_EQ(k.genelKatilim, 3);
    EXPECT_DOUBLE_EQ(k.ilOrtalama, 12.0);
    // The average alone would not show a leftover y, as (10 + 14 + 12) / 3 is also 12; this count
    // would.
    EXPECT_EQ(k.ilKatilim, 2);
    for (const char* gone : {"x", "y", "z", "w"}) EXPECT_TRUE(store.resultsFor(gone).empty()) << gone;
    EXPECT_EQ(store.resultsFor("c").size(), 1u);
}

}  // namespace
}  // namespace zenvor::server::servertest
