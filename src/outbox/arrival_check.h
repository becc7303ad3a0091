#pragma once
// Before a result whose try ended with no answer is sent again: did the first try
// arrive after all? The report server's list of the device's results is asked, since a
// main server built to the plain protocol does not know upload ids and would store a
// resend twice. A listed result is the same one when it has the same test, the same
// answers and counts, the same student number (where the list gives it) and a date
// between the result's first try and now.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "outbox/outbox.h"

namespace zenvor::outbox {

// The list address for the device `uid`: report server base + the list path.
std::string ResultListAddress(const std::string& reportUrl, const std::string& uid);

// A list date as servers write it, "dd.mm.yyyy hh:mm[:ss]" or "yyyy-mm-dd hh:mm[:ss]"
// (a "T" between them too), read as UTC: seconds since 1970. Nothing for any other form.
std::optional<std::int64_t> ListDate(std::string_view text);

// How far a list's date may lie from our clock: the server may write its own time
// zone, and it writes minutes.
inline constexpr std::int64_t kListDateSlackSeconds = 14 * 3600 + 120;

// Whether the list `body` holds `upload`. A list that cannot be read, a result without
// a test number or a date that cannot be read is no proof of arrival: the result is
// sent again (the reference server still keeps one, by its upload id).
bool ListedAlready(const PendingUpload& upload, std::string_view body, std::chrono::system_clock::time_point now);

// Whether a send of `upload` asks the list first: a try of it ended with no answer, and
// there is a test number and a list to ask.
bool WantsArrivalCheck(const PendingUpload& upload, const std::string& listUrl);

// The answer a listed result stands for: stored, with kArrivedAlready to show.
HttpResponse ArrivedReply();

}  // namespace zenvor::outbox
