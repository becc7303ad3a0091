/*
 * Fills an empty store with two accounts, four tests and a set of ranked results, all computed by
 * arithmetic except the passwords and codes, which newPassword supplies. Users go in first because
 * the student's own result needs the uid and id the store assigns. Results are then derived from
 * each test's answer key, and everything needed for display is gathered in the returned
 * DemoContent.
 */
#include "seed.h"

#include "credentials.h"

namespace zenvor::server {

namespace {

// Steps through the letters three at a time and shifts by one after each block of five, so blocks
// do not simply repeat: with salt 0 the key starts ADBEC, then BECAD.
std::string answerKey(int questions, int salt) {
    std::string key;
    for (int i = 0; i < questions; ++i) key += "ABCDE"[(i * 3 + salt + i / 5) % 5];
    return key;
}

std::vector<Test> demoTests() {
    return {
        {101, "ZNV-20-0001", "8", "Deneme 1", "Sayılar ve İşlemler", "Zenvor Matematik 8", "Matematik",
         answerKey(20, 0), 4},
        {102, "ZNV-30-0001", "8", "Deneme 1", "Canlılar ve Enerji", "Zenvor Fen Bilimleri 8",
         "Fen Bilimleri", answerKey(30, 1), 0},
        {103, "ZNV-40-0001", "12", "Genel Deneme 1", "Paragraf", "Zenvor Türkçe 12", "Türkçe",
         answerKey(40, 2), 4},
        {104, "", "8", "Deneme 2", "Sayılar ve İşlemler", "Zenvor Matematik 8", "Matematik",
         answerKey(20, 3), 4},
    };
}

// A participant's answers: mostly right, some wrong, some left empty.
NewResult demoResult(const Test& test, int participant) {
    // Participant 1 on a 20-question test of type 4 leaves 6 and 13 blank and misses 1, 11 and 16,
    // since blank is tested before wrong. That is 15 right, net 15 - 3/4 = 14.25 and puan 71.25.
    NewResult r;
    r.sid = std::to_string(test.testNo);
    r.code = test.qrCode;
    const int n = static_cast<int>(test.cevaplar.size());
    for (int i = 0; i < n; ++i) {
        char key = test.cevaplar[i];
        if ((i + participant) % 7 == 0) {
            r.oc += ' ';
            ++r.bos;
        } else if ((i * participant) % 5 == 1) {
            // The replacement letter differs from the key whatever the key is, so the answer
            // string agrees with the yanlis count.
            r.oc += key == 'A' ? 'B' : 'A';
            ++r.yanlis;
        } else {
            r.oc += key;
            ++r.dogru;
        }
    }
    r.net = r.dogru;
    // A type of 0 means wrong answers cost nothing, and testing for it also avoids dividing by
    // zero.
    if (r.yanlis != 0 && test.type != 0) r.net -= static_cast<double>(r.yanlis) / test.type;
    if (r.net < 0) r.net = 0;
    r.puan = r.net * 100.0 / n;
    return r;
}

}  // namespace

std::optional<DemoContent> seedDemo(Store& store) {
    if (!store.isEmpty()) return std::nullopt;
    DemoContent content;
    content.accounts = {
        {"ogretmen", newPassword(10), "öğretmen", "", ""},
        {"ogrenci", newPassword(10), "öğrenci", "", newPassword(8)},
    };
    // Matched to content.accounts by index, so both lists must keep the same order and length.
    const char* names[] = {"Deniz Öğretmen", "Ece Öğrenci"};
    std::vector<User> users;
    for (std::size_t i = 0; i < content.accounts.size(); ++i) {
        const DemoAccount& a = content.accounts[i];
        users.push_back(store.addUser({a.username, a.password, names[i], "", "34", "1", a.studentCode}));
        content.accounts[i].uid = users.back().uid;
    }
    content.tests = demoTests();
    store.addTests(content.tests);

    // Other devices across two provinces and three districts, so that the
    // ranking figures have something to average.
    const char* places[][2] = {{"34", "1"}, {"34", "2"}, {"6", "1"}, {"34", "1"}};
    for (const Test& test : content.tests) {
        for (int p = 0; p < 4; ++p) {
            NewResult r = demoResult(test, p + 2);
            r.ownerUid = "DEMO-CIHAZ-" + std::to_string(p + 1);
            r.il = places[p][0];
            r.ilce = places[p][1];
            store.addResult(r);
            ++content.results;
        }
    }
    // Index 1 is the student account. This one result brings the total to 4 tests x 4 devices + 1
    // = 17.
    NewResult own = demoResult(content.tests[0], 1);
    own.ownerUid = users[1].uid;
    own.userId = users[1].id;
    own.studentNo = "12345";
    own.il = users[1].il;
    own.ilce = users[1].ilce;
    store.addResult(own);
    ++content.results;
    return content;
}

}  // namespace zenvor::server
