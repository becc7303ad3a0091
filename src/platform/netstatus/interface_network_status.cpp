/*
 * Answers reachability queries from a cached verdict, which is worked out again from a fresh
 * getifaddrs listing once it has reached the allowed age.
 */
#include "platform/netstatus/interface_network_status.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

namespace zenvor {

bool AnyConnected(const std::vector<InterfaceState>& interfaces) {
    return std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceState& i) {
        return i.up && i.running && !i.loopback && i.hasIpAddress;
    });
}

std::vector<InterfaceState> CurrentInterfaces() {
    std::vector<InterfaceState> states;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return states;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // ifa_addr may be null for an entry without an address; AF_UNSPEC then makes hasIpAddress
        // false.
        const int family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        states.push_back({(flags & IFF_UP) != 0, (flags & IFF_RUNNING) != 0, (flags & IFF_LOOPBACK) != 0,
                          family == AF_INET || family == AF_INET6});
    }
    freeifaddrs(list);
    return states;
}

bool InterfaceNetworkStatus::isReachable() const {
    const auto now = now_();
    // read_ forces the first reading, whatever the clock says. With a maxAge_ of 1000 ms, a call
    // 999 ms after a reading reuses it and one at 1000 ms reads again.
    if (!read_ || now - readAt_ >= maxAge_) {
        reachable_ = AnyConnected(CurrentInterfaces());
        readAt_ = now;
        read_ = true;
    }
    return reachable_;
}

}  // namespace zenvor
