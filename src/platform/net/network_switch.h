#pragma once
// A forwarding HTTP client and network status with a switch: on, every call and
// every reachability question goes to the real ones; off, the device is offline, as
// in a classroom whose Wi-Fi went away. Flows switch it to walk the offline roads.
#include <memory>

#include "platform/http.h"
#include "platform/network.h"

namespace zenvor {

class NetworkSwitch : public HttpClient, public NetworkStatus {
public:
    // Both outlive the switch.
    NetworkSwitch(HttpClient& http, const NetworkStatus& status) : http_(http), status_(status) {}

    // Off: new calls end at once without a response, and no network is reachable.
    // Calls already out run on.
    void setOn(bool on) { on_ = on; }
    bool on() const { return on_; }

    std::shared_ptr<HttpCall> send(HttpRequest request) override;
    void poll() override { http_.poll(); }
    bool isReachable() const override { return on_ && status_.isReachable(); }

private:
    HttpClient& http_;
    const NetworkStatus& status_;
    bool on_ = true;
};

}  // namespace zenvor
