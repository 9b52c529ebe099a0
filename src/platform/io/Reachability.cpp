/*
 * Keeps a current answer to whether the device has a network and of which kind. A background
 * thread runs the probe once per interval and stores its result in an atomic, so a query reads the
 * last result and never waits for a probe. A mode can override that result with a fixed answer.
 * The interface probe merges the system's address list into one record per interface and
 * classifies those records; it sends no traffic, so a positive answer means a usable interface,
 * not a working route to a server.
 */
#include "platform/io/Reachability.h"

#include "platform/Log.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <exception>
#include <map>

namespace orbitune {

namespace {

bool IsLinkLocal(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        uint32_t host = ntohl(v4->sin_addr.s_addr);
        return (host & 0xFFFF0000u) == 0xA9FE0000u;  // 169.254.0.0/16
    }
    if (address->sa_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return true;
}

bool IsCarrierName(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ccmni", "pdp"}) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// An exception leaving the store's background thread would terminate the process, so a throwing
// probe counts as no network.
NetworkReachability SafeProbe(const Reachability::Probe& probe) {
    try {
        return probe();
    } catch (const std::exception& e) {
        Log::Warning(std::string("Network probe failed: ") + e.what());
        return NetworkReachability::NotReachable;
    }
}

}  // namespace

Reachability::Reachability(std::chrono::milliseconds interval, Probe probe)
    : _interval(interval), _probe(std::move(probe)) {
    // The first frame already gets a real answer.
    _probed.store(SafeProbe(_probe));
    _thread = std::thread([this] { Run(); });
}

Reachability::~Reachability() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check of it and its sleep.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

// The mode only masks the result; probing goes on, so a return to Auto gives a recent answer.
NetworkReachability Reachability::InternetReachability() const {
    switch (_mode.load()) {
        case ReachabilityMode::Offline:
            return NetworkReachability::NotReachable;
        case ReachabilityMode::Online:
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        case ReachabilityMode::Auto:
            break;
    }
    return _probed.load();
}

std::optional<ReachabilityMode> Reachability::ParseMode(std::string_view text) {
    if (text == "auto") {
        return ReachabilityMode::Auto;
    }
    if (text == "offline") {
        return ReachabilityMode::Offline;
    }
    if (text == "online") {
        return ReachabilityMode::Online;
    }
    return std::nullopt;
}

void Reachability::Run() {
    std::unique_lock lock(_mutex);
    // False means the interval passed without a stop; spurious wake-ups don't cause an early
    // probe.
    while (!_wake.wait_for(lock, _interval, [this] { return _stopping; })) {
        // A slow probe must not hold the mutex the destructor needs.
        lock.unlock();
        _probed.store(SafeProbe(_probe));
        lock.lock();
    }
}

NetworkReachability Reachability::ProbeInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    // getifaddrs lists one entry per address; merge them per interface.
    std::map<std::string, NetworkInterfaceInfo> byName;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        NetworkInterfaceInfo& info = byName[entry->ifa_name];
        info.name = entry->ifa_name;
        info.up = (entry->ifa_flags & IFF_UP) != 0;
        info.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        info.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        const sockaddr* address = entry->ifa_addr;
        // An entry may have no address. One routable address is enough, and later entries don't
        // clear it.
        if (address && (address->sa_family == AF_INET || address->sa_family == AF_INET6) &&
            !IsLinkLocal(address)) {
            info.routableAddress = true;
        }
    }
    freeifaddrs(list);
    std::vector<NetworkInterfaceInfo> interfaces;
    for (auto& [name, info] : byName) {
        interfaces.push_back(info);
    }
    return Classify(interfaces);
}

// A usable non-carrier interface wins in any order: rmnet0 with wlan0 gives the local network.
NetworkReachability Reachability::Classify(const std::vector<NetworkInterfaceInfo>& interfaces) {
    bool carrier = false;
    for (const NetworkInterfaceInfo& info : interfaces) {
        if (info.loopback || !info.up || !info.running || !info.routableAddress) {
            continue;
        }
        if (!IsCarrierName(info.name)) {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork
                   : NetworkReachability::NotReachable;
}

}  // namespace orbitune
