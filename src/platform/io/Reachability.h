#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orbitune {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// Auto reports what the device sees; the other two pin the answer (a setting or a
// command-line flag), for playing offline on purpose and for tests.
enum class ReachabilityMode { Auto, Offline, Online };

// One network interface as the probe sees it.
struct NetworkInterfaceInfo {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    // Has an IPv4 or IPv6 address that is not link-local.
    bool routableAddress = false;
};

// The device's own report of a network route; no server is contacted. A background
// thread probes the interfaces every `interval`, so reading the report each frame
// costs an atomic load.
class Reachability {
  public:
    using Probe = std::function<NetworkReachability()>;

    explicit Reachability(std::chrono::milliseconds interval = std::chrono::milliseconds(1000),
                          Probe probe = ProbeInterfaces);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Any thread.
    NetworkReachability InternetReachability() const;
    bool IsReachable() const { return InternetReachability() != NetworkReachability::NotReachable; }

    void SetForced(ReachabilityMode mode) { _mode.store(mode); }
    ReachabilityMode Forced() const { return _mode.load(); }

    // "auto", "offline", "online"; nothing for anything else.
    static std::optional<ReachabilityMode> ParseMode(std::string_view text);

    // Reads the interfaces of this machine (getifaddrs) and classifies them.
    static NetworkReachability ProbeInterfaces();
    // A route exists when an interface other than loopback is up, running and has a
    // routable address. Mobile-data interfaces count as carrier data.
    static NetworkReachability Classify(const std::vector<NetworkInterfaceInfo>& interfaces);

  private:
    void Run();

    const std::chrono::milliseconds _interval;
    const Probe _probe;
    std::atomic<NetworkReachability> _probed{NetworkReachability::NotReachable};
    std::atomic<ReachabilityMode> _mode{ReachabilityMode::Auto};

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace orbitune
