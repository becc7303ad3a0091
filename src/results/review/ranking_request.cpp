/*
 * Turns the graded counts and answers into one request address, and turns the client's response
 * into either ranking figures or the reason there are none.
 */
#include "results/review/ranking_request.h"

#include <nlohmann/json.hpp>

#include "results/review/grading.h"

namespace zenvor::review {

std::string RankingAddress(const std::string& base, const RankingQuery& q) {
    return withQuery(base + kRankerPath, {{"uid", q.uid},
                                          {"sid", q.sid},
                                          {"ilce", q.ilce},
                                          {"il", q.il},
                                          {"score", q.score},
                                          {"d", std::to_string(q.d)},
                                          {"y", std::to_string(q.y)},
                                          {"oc", q.oc},
                                          {"b", std::to_string(q.b)}});
}

RankingReply ReadRankingReply(const HttpResponse& response) {
    if (!IsBlank(response.error)) return {std::nullopt, response.error};
    // With exceptions switched off, malformed or empty text comes back as a discarded value, so it
    // ends as an ordinary failure, as an array or a bare number does.
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return {std::nullopt, "the reply is not a JSON object"};
    return {SiralamaClass::CreateFromJSON(response.body), {}};
}

}  // namespace zenvor::review
