#pragma once
// The ranking request to the report server: its address and how its reply is read.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/http.h"
#include "state/records.h"

namespace zenvor::review {

// Path of the ranking figures below the report server's base address.
inline constexpr const char* kRankerPath = "/vantrel/ranker.php";

// Shown in the status line when no figures came back.
inline constexpr const char* kRankingFailed =
    "Genel ortalama alınamadı! Bunun nedeni internet bağlantınız olabilir.";

// What the query carries, in the order the server is sent it.
struct RankingQuery {
    std::string uid;       // stored device or user identifier
    std::string sid;       // the test's number
    std::string ilce;      // chosen district number
    std::string il;        // chosen province number
    std::string score;     // the net exactly as shown
    std::int32_t d = 0;    // correct answers
    std::int32_t y = 0;    // wrong answers
    std::string oc;        // one character per question, a blank for no answer
    std::int32_t b = 0;    // empty answers
};

// base + "/vantrel/ranker.php?uid=..&sid=..&ilce=..&il=..&score=..&d=..&y=..&oc=..&b=..",
// every value percent-encoded (a blank in oc goes out as "%20").
std::string RankingAddress(const std::string& base, const RankingQuery& query);

struct RankingReply {
    std::optional<SiralamaClass> figures;  // set when the request succeeded
    std::string error;                     // why not, for the log
};

// Succeeds when the client reports no error (or only white space) and the body is a
// JSON object; a missing member leaves its figure 0 or empty. A body that is not a
// JSON object (an error page served with 200) counts as a failure.
RankingReply ReadRankingReply(const HttpResponse& response);

}  // namespace zenvor::review
