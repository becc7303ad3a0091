#pragma once
// For command-line tools that have no frame loop: polls a client until one call is done.
#include "platform/http.h"

namespace zenvor {

// Returns the call's response. Ends as soon as the client's own time-outs end the call.
const HttpResponse& blockUntilDone(HttpClient& client, const HttpCall& call,
                                   int pollIntervalMs = 5);

}  // namespace zenvor
