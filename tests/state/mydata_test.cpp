/*
 * Checks the starting contents of the application state that ResetMyData() fills from a Settings
 * and mydata() hands out, then the records and preference names used beside it. The state is one
 * shared object that outlives a test, so the tests that read it call ResetMyData() first and do
 * not depend on the order they run in. The record tests need no such setup: they build a value
 * from a factory function and compare its fields, including the fallback values given for a
 * missing test or an unusable JSON body.
 */
#include "state/mydata.h"

#include <gtest/gtest.h>

#include "platform/preferences.h"
#include "state/preference_keys.h"

namespace zenvor {
namespace {

TEST(MyData, InitialValues) {
    Settings settings;
    settings.mainUrl = "https://main.example";
    settings.institutionCode = "54321";
    settings.appKey = "com.zenvor.vendramoli";
    ResetMyData(settings);
    const MyData& d = mydata();

    // The value is copied into a std::string and compared with a literal, so one loop can check
    // the text fields; the field name is printed when a comparison fails.
    struct Row {
        const char* field;
        std::string value;
        const char* expected;
    };
    // The three settings spread over several fields: mainUrl also fills locationUrl, and the
    // institution code and app key appear both on their own and inside loginUrl. Unset fields
    // differ on purpose here: some start as "0", others as "", and the two must not be swapped.
    const Row texts[] = {
        {"mainUrl", d.mainUrl, "https://main.example"},
        {"locationUrl", d.locationUrl, "https://main.example"},
        {"runner", d.runner, "0"},
        {"auto_login", d.auto_login, "/controller/action_login_token.php?action=token_login&token="},
        {"loginUrl", d.loginUrl, "/login_mobile.php?ver=2&corporation=54321&app_key=com.zenvor.vendramoli"},
        {"apiUrl", d.apiUrl, "/controller/soru_havuzu/api.php"},
        {"fcmApiUrl", d.fcmApiUrl, "/controller/fcm/api.php"},
        {"kurumkodu", d.kurumkodu, "54321"},
        {"app_key", d.app_key, "com.zenvor.vendramoli"},
        {"qr", d.qr, ""},
        {"fivepoint", d.fivepoint, ""},
        {"secilenSinif", d.secilenSinif, ""},
        {"secilenKitap", d.secilenKitap, ""},
        {"secilenUnite", d.secilenUnite, ""},
        {"secilenTestNo", d.secilenTestNo, ""},
        {"il", d.il, "0"},
        {"ilce", d.ilce, "0"},
        {"net", d.net, "0"},
        {"uid", d.uid, "0"},
    };
    for (const Row& row : texts) EXPECT_EQ(row.value, row.expected) << row.field;

    EXPECT_EQ(d.login_ok, 0);
    EXPECT_FALSE(d.uygulama_ici_gezinti);
    EXPECT_EQ(d.ftest.answers, "");
    EXPECT_EQ(d.ftest.type, 0);
    EXPECT_TRUE(d.siniflar.empty() && d.kitaplar.empty() && d.uniteler.empty() && d.testler.empty());
    EXPECT_FALSE(d.test.has_value());
    EXPECT_TRUE(d.iller.empty() && d.ilceler.empty());
    EXPECT_TRUE(d.ogrDersCevaplar.empty());
    EXPECT_EQ(d.dogru + d.yanlis + d.bos, 0);
    EXPECT_EQ(d.siralamaVeri.genelOrtalama, 0.0f);
    EXPECT_EQ(d.siralamaVeri.genelKatilim, "");
    EXPECT_TRUE(d.sonuclar.empty());
    EXPECT_FALSE(d.secilenSonuc.has_value());
    EXPECT_TRUE(d.Ogrenci);
    EXPECT_TRUE(d.ilkGuncelle);
    EXPECT_FALSE(d.guncellendi);
    EXPECT_TRUE(d.VoiceActive);
    EXPECT_FALSE(d.BipActive);
    EXPECT_FLOAT_EQ(d.Volume, 0.7f);
}

// loginUrl is put together during the reset, from the institution code of that moment. Writing
// 99999 to kurumkodu afterwards leaves corporation=12345 in the address. The second reset must
// also empty lists such as iller, not just restore single values.
TEST(MyData, ResetPutsBackWhatScreensWroteAndLoginUrlIsNotRebuilt) {
    ResetMyData(Settings{});
    mydata().runner = "http://127.0.0.1:8080/x";
    mydata().uid = "ABC";
    mydata().iller.push_back({"34", "İstanbul"});
    mydata().kurumkodu = "99999";
    EXPECT_EQ(mydata().loginUrl, "/login_mobile.php?ver=2&corporation=12345&app_key=com.zenvor.vendramoli");

    ResetMyData(Settings{});
    EXPECT_EQ(mydata().runner, "0");
    EXPECT_EQ(mydata().uid, "0");
    EXPECT_TRUE(mydata().iller.empty());
    EXPECT_EQ(mydata().mainUrl, "http://127.0.0.1:8080");
}

TEST(Records, TestNotFoundReadsMinusOne) {
    // The qualification is needed: inside a test body, plain Test would name the GoogleTest base
    // class.
    const zenvor::Test t = zenvor::Test::notFound();
    for (const std::string* f : {&t.test_no, &t.sinif, &t.unite_adi, &t.kitap_adi, &t.brans, &t.cevaplar})
        EXPECT_EQ(*f, "-1");
}

TEST(PreferenceKeys, AreTheStoredNames) {
    // These strings are the names values are stored under, so changing one would leave existing
    // values unreachable. The credential check separates token and password from ordinary keys
    // such as username.
    EXPECT_EQ(prefkey::ID4, "ID4");
    EXPECT_EQ(prefkey::fcmToken, "fcmToken");
    EXPECT_TRUE(Preferences::isCredentialKey(prefkey::token));
    EXPECT_TRUE(Preferences::isCredentialKey(prefkey::password));
    EXPECT_FALSE(Preferences::isCredentialKey(prefkey::username));
}

TEST(SiralamaClass, CreateFromJSON) {
    struct Row {
        const char* name;
        const char* json;
        float genel, il, ilce;
        const char *genelK, *ilK, *ilceK;
    };
    // Each member is taken only if it has the expected type, and the others are still read.
    // Nothing is converted: the text "12.5" gives 0 for a number, and the number 1520 gives "" for
    // a text. A body that does not parse as an object gives a default record without throwing; in
    // the truncated case even the complete 12.5 before the cut is not kept.
    const Row rows[] = {
        {"all members",
         R"({"genelOrtalama": 12.5, "ilOrtalama": 11, "ilceOrtalama": 9.25,
             "genelKatilim": "1520", "ilKatilim": "310", "ilceKatilim": "42"})",
         12.5f, 11.f, 9.25f, "1520", "310", "42"},
        {"missing members stay empty", R"({"ilOrtalama": 3.5, "ilceKatilim": "7"})", 0, 3.5f, 0, "", "", "7"},
        {"wrongly typed members stay empty",
         R"({"genelOrtalama": "12.5", "ilOrtalama": null, "genelKatilim": 1520, "ilKatilim": ["3"]})",
         0, 0, 0, "", "", ""},
        {"unknown members are ignored", R"({"x": 1, "genelOrtalama": -2})", -2.f, 0, 0, "", "", ""},
        {"not JSON", "<html>502 Bad Gateway</html>", 0, 0, 0, "", "", ""},
        {"empty body", "", 0, 0, 0, "", "", ""},
        {"an array", R"([12.5, 11])", 0, 0, 0, "", "", ""},
        {"truncated", R"({"genelOrtalama": 12.5, "ilOrt)", 0, 0, 0, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SiralamaClass s = SiralamaClass::CreateFromJSON(row.json);
        EXPECT_FLOAT_EQ(s.genelOrtalama, row.genel);
        EXPECT_FLOAT_EQ(s.ilOrtalama, row.il);
        EXPECT_FLOAT_EQ(s.ilceOrtalama, row.ilce);
        EXPECT_EQ(s.genelKatilim, row.genelK);
        EXPECT_EQ(s.ilKatilim, row.ilK);
        EXPECT_EQ(s.ilceKatilim, row.ilceK);
    }
}

}  // namespace
}  // namespace zenvor
