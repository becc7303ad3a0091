/*
 * Parses the report server's list answer and prepares results for the screen. ReadReportList()
 * checks the outer shape and rejects the whole body when it is wrong, while ReadResult() judges
 * one result at a time, so an unreadable entry adds to skipped and the others are kept. The
 * remaining functions are text helpers without state.
 */
#include "results/reports/report_list.h"

#include <array>

#include "platform/net/json_values.h"

namespace zenvor::reports {
namespace {

constexpr std::size_t kListMembers = 3;
constexpr std::size_t kResultsMember = 2;  // zero-based: the third member
constexpr std::size_t kResultFields = 7;

// The first seven members of a result, by position; nothing when one is not a string.
std::optional<rapor> ReadResult(const JsonValues& result) {
    std::array<std::string, kResultFields> fields;
    for (std::size_t i = 0; i < kResultFields; ++i) {
        auto text = result.textAt(i);
        if (!text) return std::nullopt;
        fields[i] = std::move(*text);
    }
    // rapor is filled by position, so reordering its members would silently put the server's
    // values in the wrong fields.
    return rapor{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

}  // namespace

std::optional<ReportList> ReadReportList(std::string_view body) {
    const auto document = JsonValues::parse(body);
    // The order matters: the document must exist before its size is read, and the size check
    // ensures that there is a third member to test.
    if (!document || document->size() != kListMembers || !document->isArray(kResultsMember))
        return std::nullopt;
    const JsonValues items = *document->at(kResultsMember);
    ReportList list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An entry that is not an object becomes an empty optional and ends up in skipped, like an
        // object ReadResult() refuses.
        const auto result = items.isObject(i) ? items.at(i) : std::nullopt;
        auto read = result ? ReadResult(*result) : std::nullopt;
        if (read)
            list.results.push_back(std::move(*read));
        else
            ++list.skipped;
    }
    return list;
}

std::string SonucText(const rapor& result) {
    return "Doğru : " + result.dogru + "  -  Yanlış : " + result.yanlis + "  -  Boş : " + result.bos;
}

std::string TestText(const Test& test) { return test.kitap_adi + " - " + test.test_adi; }

std::vector<std::string> AnswerList(std::string_view oc) {
    std::vector<std::string> answers;
    answers.reserve(oc.size());
    // A space stays an entry of its own: "A C" gives "A", " ", "C", so C keeps index 2.
    for (char c : oc) answers.emplace_back(1, c);
    return answers;
}

std::string Trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    // For " ok " the first index is 1 and the last 2, so the length is 2 - 1 + 1 = 2.
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

bool RequestSucceeded(const HttpResponse& response) { return Trimmed(response.error).empty(); }

}  // namespace zenvor::reports
