#pragma once

#include "platform/opener/WebAddress.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace orbitune {

// Looks a host name up in the system's resolver (getaddrinfo), with a time limit of our
// own: the system's lookup has none we choose. The lookup runs on a thread of its own; one
// that outlives its wait is left to finish by itself, and nothing waits for it.
class HostResolver {
  public:
    // Every address the name stands for (IPv4 and IPv6); empty when it does not resolve
    // within `limit` or when `stop` is set meanwhile.
    static std::vector<IpAddress> Resolve(const std::string& host, std::chrono::milliseconds limit,
                                          const std::atomic<bool>* stop = nullptr);
};

}  // namespace orbitune
