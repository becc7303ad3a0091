#pragma once
// Network reachability for tests: answers what the test set and counts the questions.
#include "platform/network.h"

namespace zenvor {

class FakeNetworkStatus final : public NetworkStatus {
public:
    explicit FakeNetworkStatus(bool reachable = true) : reachable(reachable) {}
    bool isReachable() const override {
        ++checks;
        return reachable;
    }

    bool reachable;
    mutable int checks = 0;
};

}  // namespace zenvor
