#pragma once
// Reachability from the network interfaces: connected when any interface other than
// loopback is up, running and has an IPv4 or IPv6 address. The interfaces are read at
// most once within `maxAge`: the frame loop asks every frame, and a network that comes
// back is still noticed within that time.
#include <chrono>
#include <functional>
#include <vector>

#include "platform/network.h"

namespace zenvor {

// What the decision needs of one interface; kept apart so it can be tested without
// the machine's own interfaces.
struct InterfaceState {
    bool up = false;        // administratively up (IFF_UP)
    bool running = false;   // link carrier present (IFF_RUNNING)
    bool loopback = false;  // IFF_LOOPBACK
    bool hasIpAddress = false;  // an AF_INET or AF_INET6 address is configured
};

// True when at least one interface is up, running, not loopback and addressed.
bool AnyConnected(const std::vector<InterfaceState>& interfaces);

// The machine's interfaces now, one entry per address record getifaddrs reports;
// empty when they cannot be read.
std::vector<InterfaceState> CurrentInterfaces();

class InterfaceNetworkStatus final : public NetworkStatus {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    explicit InterfaceNetworkStatus(std::chrono::milliseconds maxAge = std::chrono::seconds(1),
                                    Now now = std::chrono::steady_clock::now)
        : maxAge_(maxAge), now_(std::move(now)) {}
    bool isReachable() const override;

private:
    std::chrono::milliseconds maxAge_;
    Now now_;
    mutable std::chrono::steady_clock::time_point readAt_{};
    mutable bool read_ = false;
    mutable bool reachable_ = false;
};

}  // namespace zenvor
