#pragma once
// The review screen on the headless engine over a real catalogue file in a temporary
// data folder, a fake HTTP client, and stand-ins for the screens it leads to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/schema.h"
#include "sqlite/connection.h"
#include "platform/engine/scene.h"
#include "platform/fakes/fake_http_client.h"
#include "platform/headless/headless_host.h"
#include "results/charts/chart_scene.h"
#include "results/review/review_scene.h"
#include "state/mydata.h"

namespace zenvor::review::test {

namespace fs = std::filesystem;

class Stub final : public Scene {
public:
    using Scene::Scene;
};

class ReviewScreen : public ::testing::Test {
protected:
    ReviewScreen() {
        std::string pattern = (fs::temp_directory_path() / "zenvor-review-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(root_ / "data");
        host.dataFolder = root_ / "data";
        host.http = &http;
        host.settings = &settings;
        ResetMyData(settings);
        RegisterReviewScene(host.registry);
        RegisterChartScene(host.registry);
        host.registry.add<Stub>("menu");
        host.preferences.set("uid", "CIHAZ-1");
        mydata().secilenKitap = "Matematik 8";
        mydata().il = "1";
        mydata().ilce = "1219";
    }
    ~ReviewScreen() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The working copy of the catalogue with these tests (number, name, key).
    void Catalogue(const std::vector<zenvor::Test>& tests) {
        sqlite::Connection db(host.dataFolder / kDatabaseFileName, sqlite::Connection::Mode::Create);
        CreateCatalogueSchema(db);
        sqlite::Statement insert(db, "INSERT INTO testler (test_no, sinif, test_adi, unite_adi, kitap_adi, brans, "
                                     "cevaplar) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const zenvor::Test& t : tests) {
            int i = 1;
            for (const std::string* f :
                 {&t.test_no, &t.sinif, &t.test_adi, &t.unite_adi, &t.kitap_adi, &t.brans, &t.cevaplar})
                insert.bind(i++, *f);
            insert.step();
            insert.reset();
        }
    }

    static zenvor::Test MakeTest(std::string no, std::string key) {
        return zenvor::Test{std::move(no), "8", "Deneme 1", "Sayılar", "Matematik 8", "Matematik", std::move(key)};
    }

    // Opens the review of `answers` against test `testNo` under the given scene name.
    optikSourceSonuc& Open(std::string testNo, std::vector<std::string> answers, const std::string& scene = "hesapla") {
        mydata().secilenTestNo = std::move(testNo);
        mydata().ogrDersCevaplar = std::move(answers);
        host.start(scene);
        return review();
    }

    optikSourceSonuc& review() { return host.scene<optikSourceSonuc>(); }
    std::string sceneName() { return host.engine().currentSceneName(); }

    Settings settings{.reportUrl = "http://rapor.test"};
    FakeHttpClient http;
    HeadlessHost host;

private:
    fs::path root_;
};

}  // namespace zenvor::review::test
