/*
 * Decides whether a result whose earlier send went unanswered is already on the report server. The
 * sender asks WantsArrivalCheck first, fetches the list itself and hands the body to
 * ListedAlready, which goes through the items until one matches. No state is kept here, and
 * whatever cannot be read counts as not listed.
 */
#include "outbox/arrival_check.h"

#include <cstdio>
#include <ctime>

#include "platform/net/json_values.h"
#include "platform/http.h"
#include "scan/reader/read_sheet.h"

namespace zenvor::outbox {
namespace {

std::int64_t Seconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The student number as the upload sends it: a blank one goes as "0".
std::string SentStudentNo(const std::string& number) {
    const std::string trimmed = scan::TrimWhiteSpace(number);
    return trimmed.empty() ? "0" : trimmed;
}

// Items are read by position, except ogrenci_no, which is looked up by name and not compared when
// absent. A missing field reads as "" and so can never equal a count.
bool SameResult(const PendingUpload& upload, const JsonValues& item, std::int64_t now) {
    const auto text = [&](std::size_t i) { return item.textAt(i).value_or(""); };
    const ResultUpload& r = upload.result;
    if (text(4) != upload.testNo || text(6) != r.ogrenci_cevaplari) return false;
    if (text(1) != std::to_string(r.dogru) || text(2) != std::to_string(r.yanlis) ||
        text(3) != std::to_string(r.bos))
        return false;
    if (const auto at = item.positionOf("ogrenci_no"))
        if (scan::TrimWhiteSpace(item.textAt(*at).value_or("")) != SentStudentNo(r.ogrenci_no)) return false;
    const std::optional<std::int64_t> date = ListDate(text(5));
    // With queuedAt 1000000 and now 1003600, dates from 949480 to 1054120 pass, the slack being
    // 50520 seconds.
    return date && *date >= upload.queuedAt - kListDateSlackSeconds && *date <= now + kListDateSlackSeconds;
}

}  // namespace

std::string ResultListAddress(const std::string& reportUrl, const std::string& uid) {
    return withQuery(reportUrl + "/ditrask/api.php?action=sonuclari_getir", {{"uid", uid}});
}

std::optional<std::int64_t> ListDate(std::string_view text) {
    const std::string s(text);
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    char sep = 0;
    int read = 0;
    // The dotted form needs 5 conversions, the dashed one 6 because its separator is read too. %n
    // is not counted, so the seconds stay optional.
    if (std::sscanf(s.c_str(), "%2d.%2d.%4d %2d:%2d%n:%2d%n", &day, &month, &year, &hour, &minute, &read,
                    &second, &read) < 5 &&
        std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d%n:%2d%n", &year, &month, &day, &sep, &hour, &minute, &read,
                    &second, &read) < 6)
        return std::nullopt;
    // sep is still 0 after the dotted form; in the dashed one %c takes any character, hence this
    // test.
    if (sep != 0 && sep != ' ' && sep != 'T') return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm takes the fields as UTC whatever the local zone: "05.03.2024 14:30" gives 1709649000.
    return static_cast<std::int64_t>(timegm(&tm));
}

bool WantsArrivalCheck(const PendingUpload& upload, const std::string& listUrl) {
    return upload.unanswered && !upload.testNo.empty() && !listUrl.empty();
}

HttpResponse ArrivedReply() {
    // kArrivedAlready goes into the JSON unescaped, so it must hold no quote or backslash.
    return HttpResponse{200, std::string(R"({"status":true,"message":"","result_id":"","info":")") + kArrivedAlready + "\"}", {}};
}

bool ListedAlready(const PendingUpload& upload, std::string_view body, std::chrono::system_clock::time_point now) {
    if (upload.testNo.empty()) return false;
    const std::optional<JsonValues> reply = JsonValues::parse(body);
    if (!reply || !reply->isArray(2)) return false;
    const std::optional<JsonValues> results = reply->at(2);
    for (std::size_t i = 0; results && i < results->size(); ++i) {
        const std::optional<JsonValues> item = results->at(i);
        if (item && SameResult(upload, *item, Seconds(now))) return true;
    }
    return false;
}

}  // namespace zenvor::outbox
