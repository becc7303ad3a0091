#pragma once
// Network reachability boundary: whether the device has a connection at all. It says
// nothing about whether a given server answers; a request can still fail.
namespace zenvor {

class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    // True when some network other than the device itself is connected.
    virtual bool isReachable() const = 0;
};

}  // namespace zenvor
