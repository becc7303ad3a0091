// The packaged database the build generates from data/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/engine/assets.h"
#include "catalogue_fixture.h"

namespace zenvor::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Unlike the other catalogue tests, these read the database found through Assets(), not one made
// by MakePackaged. The expected figures therefore follow the shipped data and change with it.
class PackagedDatabase : public CatalogueFixture {
protected:
    DatabaseManager Packaged() {
        const auto folder = Assets().databaseFolder();
        // An ASSERT cannot be used in a function that returns a value, so a missing file is
        // recorded here and the test runs on.
        EXPECT_TRUE(fs::exists(folder / kDatabaseFileName)) << folder;
        return DatabaseManager({folder, data(), {}}, log);
    }
};

TEST_F(PackagedDatabase, HoldsThe81ProvincesAnd973DistrictsByPlateCode) {
    auto db = Packaged();
    const auto provinces = db.illeriGetir();
    ASSERT_EQ(provinces.size(), 81u);
    EXPECT_EQ(provinces[0].il_no, "1");
    EXPECT_EQ(provinces[0].il_adi, "Adana");
    // Provinces are listed by number without gaps, so the index is the plate code minus one: 33
    // holds 34.
    EXPECT_EQ(provinces[33].il_no, "34");
    EXPECT_EQ(provinces[33].il_adi, "İstanbul");
    std::size_t districts = 0;
    // Asks province by province, so a district tied to an unknown province would be missing from
    // the sum.
    for (const auto& p : provinces) districts += db.ilceleriGetir(p.il_no).size();
    EXPECT_EQ(districts, 973u);
    std::vector<std::string> names;
    for (const auto& d : db.ilceleriGetir("6")) names.push_back(d.ilce_adi);
    EXPECT_THAT(names, Contains("Çankaya"));
}

TEST_F(PackagedDatabase, HoldsADemoCatalogueWithItsDate) {
    auto db = Packaged();
    EXPECT_THAT(db.siniflariGetir(), ElementsAre("10", "11", "12", "9"));
    EXPECT_THAT(db.KitaplariGetir("11"), Contains("Türkiye'nin Coğrafyası"));
    // An empty date would match if none were stored, so this shows that the demo data carries one.
    EXPECT_FALSE(db.Guncelmi(""));
    std::set<std::size_t> lengths;
    // Walks class, book, unit and test, each query taking the names the previous one returned. A
    // name that cannot be looked up again would lose its tests.
    for (const auto& sinif : db.siniflariGetir())
        for (const auto& kitap : db.KitaplariGetir(sinif))
            for (const auto& unite : db.uniteleriGetir(kitap))
                for (const auto& test : db.TestleriGetir(unite, kitap)) lengths.insert(test.cevaplar.size());
    // The set keeps each answer key length once and in ascending order, so this states the
    // complete range of lengths.
    EXPECT_THAT(lengths, ElementsAre(20u, 30u, 40u));
    EXPECT_TRUE(db.Guncelmi("2024-09-01 10:00:00"));
}

}  // namespace
}  // namespace zenvor::testing
