// Reachability from the network interfaces.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/netstatus/interface_network_status.h"

namespace zenvor {
namespace {

// One row of the table. GoogleTest takes name as part of the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct ReachabilityCase {
    const char* name;
    std::vector<InterfaceState> interfaces;
    bool reachable;
};

class Reachability : public ::testing::TestWithParam<ReachabilityCase> {};

TEST_P(Reachability, NeedsAnAddressedNonLoopbackInterfaceThatIsUpAndRunning) {
    EXPECT_EQ(AnyConnected(GetParam().interfaces), GetParam().reachable);
}

// The flags stand for up, running, loopback and addressed, in that order. Of these constants only
// kWifi has the combination that counts as connected.
constexpr InterfaceState kLoopback{true, true, true, true};
constexpr InterfaceState kWifi{true, true, false, true};
constexpr InterfaceState kWifiLinkOnly{true, true, false, false};  // the AF_PACKET record
constexpr InterfaceState kCableUnplugged{true, false, false, true};
constexpr InterfaceState kSwitchedOff{false, false, false, true};

// One record has to meet all the conditions by itself: in LinkWithoutAddress the loopback has the
// address and the other record is no loopback, yet together they do not count. In Connected, the
// incomplete records beside kWifi do no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reachability,
    ::testing::Values(ReachabilityCase{"NoInterfaces", {}, false},
                      ReachabilityCase{"LoopbackOnly", {kLoopback}, false},
                      ReachabilityCase{"LinkWithoutAddress", {kLoopback, kWifiLinkOnly}, false},
                      ReachabilityCase{"CableUnplugged", {kLoopback, kCableUnplugged}, false},
                      ReachabilityCase{"SwitchedOff", {kSwitchedOff}, false},
                      ReachabilityCase{"Connected", {kLoopback, kWifiLinkOnly, kWifi}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the interfaces of the machine that runs the test, so it expects nothing beyond a loopback
// one.
TEST(CurrentInterfaces, ListsTheLoopbackInterface) {
    const auto interfaces = CurrentInterfaces();
    EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceState& i) { return i.loopback; }));
}

}  // namespace
}  // namespace zenvor
