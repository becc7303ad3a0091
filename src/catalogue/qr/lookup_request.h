#pragma once
// The QR test lookup as values: the request the QR screen (and the command-line
// scanner) posts with a book's code, and what the server's reply means.
#include <string>

#include "platform/http.h"
#include "state/records.h"

namespace zenvor {

// mainUrl + apiUrl + "/login.php": where the main server answers lookups.
std::string TestLookupUrl(const std::string& mainUrl, const std::string& apiUrl);

// POST to `url` with the three text parts in order: code, action "get_test", token.
HttpRequest BuildTestLookup(const std::string& url, const std::string& code,
                            const std::string& token);

inline constexpr const char* kLookupFailedMessage = "Veri gönderilirken hata oluştu!";
inline constexpr const char* kLookupUnexpectedMessage = "Sunucudan beklenmeyen yanıt alındı!";

struct LookupReply {
    enum class Outcome {
        Failed,     // no connection, time-out or HTTP error status
        Found,      // test holds the test
        Refused,    // the server's own message (position 1)
        Unexpected  // not JSON, too few values, or a type that is no decimal integer
    };
    Outcome outcome = Outcome::Failed;
    zenvor_test test;     // Found only
    std::string message;  // shown on the panel; empty when found
};

// Reads the reply by position (0-based): 0 the flag (only the JSON boolean true
// counts), 1 the refusal text, 3 title1, 4 title2, 5 answers, 7 test_no, 9 type as a
// decimal text. A JSON number where a text belongs is absent text: "" for the
// titles, key and number, 0 for the type.
LookupReply InterpretLookupReply(const HttpResponse& response);

}  // namespace zenvor
