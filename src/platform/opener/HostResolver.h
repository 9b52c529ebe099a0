#pragma once

#include "platform/opener/WebAddress.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace orbitune {

// Looks a host name up in the system's resolver (glibc's asynchronous getaddrinfo_a), with
// a time limit of our own: the system's lookup has none we choose. A lookup that outlives
// its wait is cancelled and left to finish on the resolver's own thread; nothing of ours
// waits for it.
class HostResolver {
  public:
    // Every address the name stands for (IPv4 and IPv6); empty when it does not resolve
    // within `limit` or when `stop` is set meanwhile.
    static std::vector<IpAddress> Resolve(const std::string& host, std::chrono::milliseconds limit,
                                          const std::atomic<bool>* stop = nullptr);
};

}  // namespace orbitune
