// The main server's application interface: QR test lookup, result upload and
// push-token registration. Every reply leads with a boolean success flag and a
// message, since the app reads the values by position.
#include "http_util.h"
#include "result_rules.h"
#include "routes.h"
#include "text.h"

namespace zenvor::server {

namespace {

constexpr const char* kBadSession = "Oturumunuz geçersiz. Lütfen tekrar giriş yapınız.";
constexpr const char* kUnknownCode = "Bu QR koda ait test bulunamadı.";
constexpr const char* kBadResult = "Sonuç bilgileri eksik ya da hatalı.";
constexpr const char* kMissingDevice = "Cihaz bilgileri eksik.";
constexpr const char* kBadAction = "Geçersiz işlem.";
constexpr const char* kDeviceIsUser = "Bu cihaz numarası kullanılamaz.";
constexpr const char* kDeviceTaken =
    "Bu cihaz başka bir hesaba bağlı. Hesabı değiştirmek için bu cihazdan giriş yapınız.";

std::string field(const http::Request& req, const char* name) {
    return formField(req, name).value_or("");
}

Json refusal(const std::string& message) {
    return Json{{"status", false}, {"message", message}};
}

// Positions: 0 flag, 1 message, 3 title1, 4 title2, 5 answers, 7 test_no, 9 type
// as decimal text; 2, 6 and 8 are there for people reading the reply.
Json testReply(const Test& t) {
    return Json{{"status", true},
                {"message", ""},
                {"code", t.qrCode},
                {"title1", t.kitapAdi},
                {"title2", t.testAdi},
                {"answers", t.cevaplar},
                {"question_count", std::to_string(t.cevaplar.size())},
                {"test_no", std::to_string(t.testNo)},
                {"brans", t.brans},
                {"type", std::to_string(t.type)}};
}

Json lookUpTest(Store& store, const http::Request& req) {
    if (!store.userForToken(field(req, "token"))) return refusal(kBadSession);
    auto test = store.testByCode(field(req, "code"));
    if (!test) return refusal(kUnknownCode);
    return testReply(*test);
}

std::optional<NewResult> resultFrom(const http::Request& req, const User& user, const Test& test) {
    auto dogru = parseCount(field(req, "question_true"));
    auto yanlis = parseCount(field(req, "question_false"));
    auto bos = parseCount(field(req, "question_empty"));
    auto net = parseDecimal(field(req, "question_net"));
    auto puan = parseDecimal(field(req, "puan"));
    auto answers = formField(req, "user_answer");
    if (!dogru || !yanlis || !bos || !net || !puan || !answers) return std::nullopt;
    NewResult r;
    r.ownerUid = user.uid;
    r.userId = user.id;
    r.sid = std::to_string(test.testNo);
    r.code = test.qrCode;
    r.studentNo = field(req, "student_no");
    r.dogru = *dogru;
    r.yanlis = *yanlis;
    r.bos = *bos;
    r.net = *net;
    r.puan = *puan;
    r.oc = *answers;
    r.il = user.il;
    r.ilce = user.ilce;
    return r;
}

// Positions: 0 flag, 1 message on refusal, 2 the new result's id, 3 the text shown.
Json storeResult(Store& store, const http::Request& req) {
    auto user = store.userForToken(field(req, "token"));
    if (!user) return refusal(kBadSession);
    auto test = store.testByCode(field(req, "code"));
    if (!test) return refusal(kUnknownCode);
    auto result = resultFrom(req, *user, *test);
    if (!result || !withinTest(*result, *test)) return refusal(kBadResult);
    // An optional "upload_id" part names one upload however often it is resent.
    const std::string uploadId = field(req, "upload_id");
    if (uploadId.size() > 64) return refusal(kBadResult);
    std::int64_t id = uploadId.empty() ? store.addResult(*result)
                                       : store.addResultKeyed(*result, uploadId);
    return Json{{"status", true},
                {"message", ""},
                {"result_id", std::to_string(id)},
                {"info", "Sonucunuz kaydedildi."}};
}

Json mainApi(Store& store, const http::Request& req) {
    std::string action = field(req, "action");
    if (action == "get_test") return lookUpTest(store, req);
    if (action == "set_result") return storeResult(store, req);
    return refusal(kBadAction);
}

Json registerPushToken(Store& store, const http::Request& req) {
    if (field(req, "action") != "set_fcm") return refusal(kBadAction);
    auto user = store.userForToken(field(req, "token"));
    if (!user) return refusal(kBadSession);
    Registration r{field(req, "device_id"), user->id, field(req, "fcm"), field(req, "os")};
    // A device id is short; a longer one would not fit an index entry of every engine.
    if (r.deviceId.empty() || r.deviceId.size() > 128 || r.fcm.empty()) return refusal(kMissingDevice);
    // A user's results are listed under the user's id: a device by that name would list them.
    if (store.isUserId(r.deviceId)) return refusal(kDeviceIsUser);
    if (store.registerDevice(r) == DeviceLink::refused) return refusal(kDeviceTaken);
    return Json{{"status", true}, {"message", "Cihaz kaydedildi."}};
}

}  // namespace

void addMainApiRoutes(http::Router& server, Store& store) {
    auto api = [&store](const http::Request& req, http::Response& res) {
        replyJson(res, mainApi(store, req));
    };
    // The lookup goes to the interface's "/login.php"; either path takes either action.
    server.Post(exactRoute(paths::api), checked(api));
    server.Post(exactRoute(paths::lookup), checked(api));
    server.Post(exactRoute(paths::pushRegistration),
                checked([&store](const http::Request& req, http::Response& res) {
                    replyJson(res, registerPushToken(store, req));
                }));
}

}  // namespace zenvor::server
