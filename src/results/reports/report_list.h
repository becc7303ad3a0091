#pragma once
// Reading the report server's answers and turning a result into the texts the
// reports screen shows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "state/records.h"

namespace zenvor::reports {

// A list answer read by position: a JSON object of exactly three members whose third
// is the array of results. Nothing for any other answer (not JSON, too few or too many
// members, no array in third place): the caller keeps the list it has.
struct ReportList {
    std::vector<rapor> results;  // in the server's order
    int skipped = 0;             // results that did not start with seven strings
};
std::optional<ReportList> ReadReportList(std::string_view body);

// "Doğru : 12  -  Yanlış : 3  -  Boş : 5"
std::string SonucText(const rapor& result);
// "<kitap_adi> - <test_adi>"
std::string TestText(const Test& test);
// One answer per character of `oc`, in order: "A", "B", " ", ...
std::vector<std::string> AnswerList(std::string_view oc);

// No error, or an error text of white space only.
bool RequestSucceeded(const HttpResponse& response);
// The text without white space at either end.
std::string Trimmed(std::string_view text);

}  // namespace zenvor::reports
