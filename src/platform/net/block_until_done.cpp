/*
 * Polls first and sleeps only while the call is unfinished, so a call already done returns without
 * any wait.
 */
#include "platform/net/block_until_done.h"

#include <chrono>
#include <thread>

namespace zenvor {

const HttpResponse& blockUntilDone(HttpClient& client, const HttpCall& call, int pollIntervalMs) {
    for (;;) {
        client.poll();
        if (call.done()) return call.response();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollIntervalMs));
    }
}

}  // namespace zenvor
