#pragma once
// The result upload as values: the request the scanning screen (and the command-line
// scanner) posts, and what the server's reply means. No screen, no network.
#include <string>

#include "platform/http.h"

namespace zenvor::outbox {

// What a graded sheet sends; copies, so later changes on a screen do not reach a
// request already made.
struct ResultUpload {
    int dogru = 0;                  // correct answers
    int yanlis = 0;                 // wrong answers
    int bos = 0;                    // empty answers
    double net = 0;                 // net after the wrong-answer penalty
    double puan = 0;                // score
    std::string ogrenci_cevaplari;  // one letter, "*" or space per question, as read
    std::string ogrenci_no;         // student number; blank sends "0"
};

// POST to `url` (main server base address + api path) with the ten text parts in
// the server's order: action, token, code, student_no, question_false,
// question_true, question_empty, question_net, puan, user_answer.
HttpRequest BuildResultUpload(const std::string& url, const std::string& token,
                              const std::string& code, const ResultUpload& result);

inline constexpr const char* kUploadFailedMessage = "Veri gönderilirken hata oluştu!";
inline constexpr const char* kUnexpectedReplyMessage = "Sunucudan beklenmeyen yanıt alındı!";
// Shown for a result the report server's list already held when it was to be sent again.
inline constexpr const char* kArrivedAlready = "Sonucunuz sunucuya daha önce ulaşmış.";
// Shown for a reply whose flag says stored but that carries no text to show.
inline constexpr const char* kStoredFallbackMessage = "Sonucunuz kaydedildi.";

struct UploadReply {
    enum class Outcome {
        Failed,     // no connection, time-out or HTTP error status
        Stored,     // flag true: message is value 4, or the fallback when it has none
        Refused,    // flag false: message is value 2
        Unexpected  // not JSON, or a false flag without its text
    };
    Outcome outcome = Outcome::Failed;
    std::string message;  // the text the screen shows
};

// Values are read by position, 1-based as the server documents them: value 1 the
// flag, value 2 the refusal text, value 4 the success text (value 3 must be there).
// A flag that is not the JSON boolean true counts as a refusal. A true flag means the
// server has the result, so a missing value 4 (or one that is no text) shows
// kStoredFallbackMessage rather than inviting a second send.
UploadReply InterpretUploadReply(const HttpResponse& response);

}  // namespace zenvor::outbox
