/*
 * Builds the POST for a graded result and sorts the reply into an outcome with its text. The reply
 * is tested in order: HTTP failure, unreadable body, true flag, then refusal text.
 */
#include "outbox/upload_request.h"

#include "platform/net/json_values.h"
#include "scan/reader/read_sheet.h"
#include "text/decimal.h"

namespace zenvor::outbox {

HttpRequest BuildResultUpload(const std::string& url, const std::string& token,
                              const std::string& code, const ResultUpload& r) {
    // Trimming serves only the blank test: "   " becomes "0", while " 12 " goes out with its
    // spaces.
    const std::string studentNo = scan::TrimWhiteSpace(r.ogrenci_no).empty() ? "0" : r.ogrenci_no;
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = url;
    request.parts = {
        {"action", "set_result"},
        {"token", token},
        {"code", code},
        {"student_no", studentNo},
        {"question_false", std::to_string(r.yanlis)},
        {"question_true", std::to_string(r.dogru)},
        {"question_empty", std::to_string(r.bos)},
        {"question_net", text::TwoDecimals(r.net)},
        {"puan", text::TwoDecimals(r.puan)},
        {"user_answer", r.ogrenci_cevaplari},
    };
    return request;
}

UploadReply InterpretUploadReply(const HttpResponse& response) {
    using Outcome = UploadReply::Outcome;
    // Checked before parsing, so a body that comes with an error status is not read.
    if (!response.ok()) return {Outcome::Failed, kUploadFailedMessage};
    const std::optional<JsonValues> values = JsonValues::parse(response.body);
    if (!values) return {Outcome::Unexpected, kUnexpectedReplyMessage};
    if (values->boolAt(0)) {
        // Indexes start at 0, so textAt(3) is value 4. A lone true gives Stored with the fallback
        // text; a lone false ends as Unexpected.
        std::optional<std::string> text = values->size() >= 4 ? values->textAt(3) : std::nullopt;
        return {Outcome::Stored, text.value_or(kStoredFallbackMessage)};
    }
    std::optional<std::string> text = values->size() >= 2 ? values->textAt(1) : std::nullopt;
    if (!text) return {Outcome::Unexpected, kUnexpectedReplyMessage};
    return {Outcome::Refused, *text};
}

}  // namespace zenvor::outbox
