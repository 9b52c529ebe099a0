#include "platform/opener/HostResolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace orbitune {
namespace {

// One lookup, shared by the thread that waits for it and the thread that makes it:
// whichever lets go last frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<IpAddress> addresses;
};

std::vector<IpAddress> Addresses(const addrinfo* found) {
    std::vector<IpAddress> addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        IpAddress address;
        if (a->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            std::memcpy(address.bytes.data(), &in->sin_addr, 4);
        } else if (a->ai_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            address.v6 = true;
            std::memcpy(address.bytes.data(), &in->sin6_addr, 16);
        } else {
            continue;
        }
        addresses.push_back(address);
    }
    return addresses;
}

}  // namespace

std::vector<IpAddress> HostResolver::Resolve(const std::string& host,
                                             std::chrono::milliseconds limit,
                                             const std::atomic<bool>* stop) {
    auto lookup = std::make_shared<Lookup>();
    // The system's lookup has no time limit of ours: it runs on a thread of its own, which
    // is left to finish by itself when the wait below gives up (it touches only `lookup`).
    std::thread([lookup, host] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        std::vector<IpAddress> addresses;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0) {
            addresses = Addresses(found);
            freeaddrinfo(found);
        }
        {
            std::lock_guard lock(lookup->mutex);
            lookup->addresses = std::move(addresses);
            lookup->finished = true;
        }
        lookup->done.notify_all();
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished && std::chrono::steady_clock::now() < deadline &&
           !(stop && stop->load())) {
        // Short waits, so a stop is seen soon.
        lookup->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return lookup->finished ? lookup->addresses : std::vector<IpAddress>{};
}

}  // namespace orbitune
