/*
 * Passes requests on while the switch is on; otherwise it answers with a call that is done from
 * the start and needs no poll().
 */
#include "platform/net/network_switch.h"

namespace zenvor {

namespace {

class NoNetworkCall : public HttpCall {
public:
    bool done() const override { return true; }
    const HttpResponse& response() const override { return response_; }

private:
    HttpResponse response_{0, "", "no network: the device is offline"};
};

}  // namespace

std::shared_ptr<HttpCall> NetworkSwitch::send(HttpRequest request) {
    if (!on_) return std::make_shared<NoNetworkCall>();
    return http_.send(std::move(request));
}

}  // namespace zenvor
