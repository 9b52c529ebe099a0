/*
 * Tests forced modes, the background probe and interface classification separately. The first two
 * tests pass in their own probe, so their results do not depend on the machine's network.
 * Classification gets hand-made interface lists, while the real probe is merely run and its answer
 * ignored.
 */
#include "platform/io/Reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orbitune;
using namespace std::chrono_literals;

TEST(ReachabilityTest, ForcedModesOverrideTheProbe) {
    Reachability reachability(1000ms, [] { return NetworkReachability::NotReachable; });
    EXPECT_EQ(reachability.Forced(), ReachabilityMode::Auto);
    EXPECT_FALSE(reachability.IsReachable());
    // Online answers with the local area network although the probe says NotReachable. Going back
    // to Auto below must bring the probe's answer back.
    reachability.SetForced(ReachabilityMode::Online);
    EXPECT_EQ(reachability.InternetReachability(),
              NetworkReachability::ReachableViaLocalAreaNetwork);
    reachability.SetForced(ReachabilityMode::Offline);
    EXPECT_EQ(reachability.InternetReachability(), NetworkReachability::NotReachable);
    reachability.SetForced(ReachabilityMode::Auto);
    EXPECT_FALSE(reachability.IsReachable());

    Reachability online(1000ms, [] { return NetworkReachability::ReachableViaCarrierDataNetwork; });
    online.SetForced(ReachabilityMode::Offline);
    EXPECT_FALSE(online.IsReachable());

    EXPECT_EQ(Reachability::ParseMode("offline"), ReachabilityMode::Offline);
    EXPECT_EQ(Reachability::ParseMode("online"), ReachabilityMode::Online);
    EXPECT_EQ(Reachability::ParseMode("auto"), ReachabilityMode::Auto);
    // Matching is case-sensitive: one capital letter gives nullopt, not a fallback to Auto.
    EXPECT_EQ(Reachability::ParseMode("Offline"), std::nullopt);
}

TEST(ReachabilityTest, AutoFollowsTheProbeInTheBackground) {
    // Declared before the Reachability whose probe reads it, so it is destroyed after it. It is
    // atomic because the probe may run on another thread during the store below.
    std::atomic<NetworkReachability> seen{NetworkReachability::ReachableViaLocalAreaNetwork};
    Reachability reachability(5ms, [&] { return seen.load(); });
    // The first answer is there before the first frame.
    EXPECT_TRUE(reachability.IsReachable());
    seen = NetworkReachability::NotReachable;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (reachability.IsReachable() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(reachability.IsReachable());
}

TEST(ReachabilityTest, InterfacesAreClassified) {
    using R = NetworkReachability;
    // The flags, as the variants below tell them apart, are up, carrier, loopback and an address
    // beyond link-local. ethDown clears both up and carrier.
    NetworkInterfaceInfo lo{"lo", true, true, true, true};
    NetworkInterfaceInfo eth{"eth0", true, true, false, true};
    NetworkInterfaceInfo ethDown{"eth0", false, false, false, true};
    NetworkInterfaceInfo ethNoCarrier{"eth0", true, false, false, true};
    NetworkInterfaceInfo ethLinkLocalOnly{"eth0", true, true, false, false};
    NetworkInterfaceInfo mobile{"rmnet0", true, true, false, true};
    struct Case {
        std::vector<NetworkInterfaceInfo> interfaces;
        R expected;
    };
    // List order must not decide: in the last case mobile comes first and the local network still
    // wins.
    const Case cases[] = {
        {{}, R::NotReachable},
        {{lo}, R::NotReachable},
        {{lo, ethDown}, R::NotReachable},
        {{lo, ethNoCarrier}, R::NotReachable},
        {{lo, ethLinkLocalOnly}, R::NotReachable},
        {{lo, eth}, R::ReachableViaLocalAreaNetwork},
        {{lo, mobile}, R::ReachableViaCarrierDataNetwork},
        {{mobile, eth}, R::ReachableViaLocalAreaNetwork},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Reachability::Classify(cases[i].interfaces), cases[i].expected);
    }
    // The real probe runs on any machine (its answer depends on the machine).
    (void)Reachability::ProbeInterfaces();
}
