// The report server: catalogue document, ranking figures, and the results each
// device has sent, listed and deleted by device identifier.
#include <cmath>
#include <sstream>

#include <pugixml.hpp>

#include "http_util.h"
#include "result_rules.h"
#include "routes.h"
#include "text.h"
#include "text/decimal.h"

namespace zenvor::server {

namespace {

constexpr const char* kBadValues = "Eksik ya da hatalı değer.";
constexpr std::size_t kMaxIdBytes = 128;    // a device or user id
constexpr std::size_t kMaxPlaceBytes = 16;  // a test, province or district number

// <data><tarih/><testler><test>no|sinif|test_adi|unite_adi|kitap_adi|brans|cevaplar</test>...
// written by pugixml, which escapes what the texts hold.
std::string catalogueDocument(Store& store) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node data = doc.append_child("data");
    data.append_child("tarih").text() = store.catalogueDate().c_str();
    pugi::xml_node tests = data.append_child("testler");
    for (const Test& t : store.tests()) {
        const std::string line = std::to_string(t.testNo) + "|" + t.sinif + "|" + t.testAdi + "|" +
                                 t.uniteAdi + "|" + t.kitapAdi + "|" + t.brans + "|" + t.cevaplar;
        tests.append_child("test").text() = line.c_str();
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// A figure that is not a number would be JSON null, which the app cannot read.
double round2(double v) { return std::isfinite(v) ? std::round(v * 100.0) / 100.0 : 0.0; }

// Records the result under the device and answers the test's averages with it.
void ranking(Store& store, const http::Request& req, http::Response& res) {
    NewResult r;
    r.ownerUid = queryValue(req, "uid");
    r.sid = queryValue(req, "sid");
    r.il = queryValue(req, "il");
    r.ilce = queryValue(req, "ilce");
    r.oc = queryValue(req, "oc");
    auto d = parseCount(queryValue(req, "d"));
    auto y = parseCount(queryValue(req, "y"));
    auto b = parseCount(queryValue(req, "b"));
    auto score = parseDecimal(queryValue(req, "score"));
    // Device ids and place numbers are short; longer ones would not fit an index
    // entry of every engine (PostgreSQL's hold some 2.7 KB).
    const bool oversized = r.ownerUid.size() > kMaxIdBytes || r.il.size() > kMaxPlaceBytes ||
                           r.ilce.size() > kMaxPlaceBytes || r.sid.size() > kMaxPlaceBytes;
    if (r.ownerUid.empty() || r.sid.empty() || oversized || !d || !y || !b || !score) {
        replyText(res, kBadValues, 400);
        return;
    }
    r.dogru = *d;
    r.yanlis = *y;
    r.bos = *b;
    r.net = *score;
    auto test = store.testByNumber(r.sid);
    std::size_t questions = test ? test->cevaplar.size() : static_cast<std::size_t>(*d + *y + *b);
    r.puan = questions ? std::max(0.0, r.net) * 100.0 / static_cast<double>(questions) : 0.0;
    if (test && !withinTest(r, *test)) {
        replyText(res, kBadValues, 400);
        return;
    }
    // Pressing the button again must not count the same result twice. The request
    // carries no sign-in, so only a result of a test in the catalogue is kept.
    if (test) store.addResultOnce(r);
    Ranking k = store.ranking(r.sid, r.il, r.ilce);
    replyJson(res, Json{{"genelOrtalama", round2(k.genelOrtalama)},
                        {"ilOrtalama", round2(k.ilOrtalama)},
                        {"ilceOrtalama", round2(k.ilceOrtalama)},
                        {"genelKatilim", std::to_string(k.genelKatilim)},
                        {"ilKatilim", std::to_string(k.ilKatilim)},
                        {"ilceKatilim", std::to_string(k.ilceKatilim)}});
}

// Exactly three members; the third holds the results, whose first seven members
// are the texts id, dogru, yanlis, bos, sid, tarih, oc.
Json resultList(Store& store, const std::string& uid, bool ok, const std::string& message) {
    Json list = Json::array();
    if (!uid.empty()) {
        for (const Result& r : store.resultsFor(uid)) {
            list.push_back(Json{{"id", std::to_string(r.id)},
                                {"dogru", std::to_string(r.dogru)},
                                {"yanlis", std::to_string(r.yanlis)},
                                {"bos", std::to_string(r.bos)},
                                {"sid", r.sid},
                                {"tarih", r.tarih},
                                {"oc", r.oc},
                                {"net", text::TwoDecimals(r.net)},
                                {"puan", text::TwoDecimals(r.puan)},
                                {"ogrenci_no", r.studentNo}});
        }
    }
    return Json{{"status", ok}, {"message", message}, {"sonuclar", std::move(list)}};
}

void listResults(Store& store, const http::Request& req, http::Response& res) {
    std::string uid = queryValue(req, "uid");
    if (queryValue(req, "action") != "sonuclari_getir") {
        replyJson(res, resultList(store, {}, false, "Geçersiz işlem."));
    } else if (uid.empty()) {
        replyJson(res, resultList(store, {}, false, "Cihaz numarası eksik."));
    } else {
        replyJson(res, resultList(store, uid, true, ""));
    }
}

std::optional<std::int64_t> parseId(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// Answers the device's list as it stands after the request, deleted or not.
void deleteResult(Store& store, const http::Request& req, http::Response& res) {
    std::string uid = queryValue(req, "uid");
    if (queryValue(req, "action") != "sonuclari_sil") {
        replyJson(res, resultList(store, uid, false, "Geçersiz işlem."));
        return;
    }
    auto id = parseId(queryValue(req, "sonuc_id"));
    bool deleted = !uid.empty() && id && store.deleteResult(uid, *id);
    replyJson(res, deleted ? resultList(store, uid, true, "Sonuç silindi.")
                           : resultList(store, uid, false, "Bu sonuç silinemedi."));
}

}  // namespace

void addReportRoutes(http::Router& server, Store& store) {
    server.Get(exactRoute(paths::catalogue), [&store](const http::Request&, http::Response& res) {
        res.set_content(catalogueDocument(store), "application/xml; charset=utf-8");
    });
    server.Get(exactRoute(paths::ranker), [&store](const http::Request& req, http::Response& res) {
        ranking(store, req, res);
    });
    server.Get(exactRoute(paths::resultList), [&store](const http::Request& req, http::Response& res) {
        listResults(store, req, res);
    });
    server.Get(exactRoute(paths::resultDelete), [&store](const http::Request& req, http::Response& res) {
        deleteResult(store, req, res);
    });
}

}  // namespace zenvor::server
