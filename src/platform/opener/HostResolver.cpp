#include "platform/opener/HostResolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace orbitune {
namespace {

// One lookup, shared by the waiting thread and the resolver's notification, whichever
// lets go last frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;  // the waiter gave up: the notification frees the answer
    std::string host;
    addrinfo hints{};
    gaicb request{};
    gaicb* list[1] = {&request};
};

void Finished(sigval value) {
    auto* held = static_cast<std::shared_ptr<Lookup>*>(value.sival_ptr);
    {
        std::lock_guard lock((*held)->mutex);
        (*held)->finished = true;
        if ((*held)->abandoned) {
            freeaddrinfo((*held)->request.ar_result);
            (*held)->request.ar_result = nullptr;
        }
    }
    (*held)->done.notify_all();
    delete held;
}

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
    lookup->host = host;
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_request = &lookup->hints;
    sigevent notify{};
    notify.sigev_notify = SIGEV_THREAD;
    notify.sigev_notify_function = Finished;
    auto* held = new std::shared_ptr<Lookup>(lookup);
    notify.sigev_value.sival_ptr = held;
    if (getaddrinfo_a(GAI_NOWAIT, lookup->list, 1, &notify) != 0) {
        delete held;
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished && std::chrono::steady_clock::now() < deadline &&
           !(stop && stop->load())) {
        // Short waits, so a stop is seen soon.
        lookup->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (!lookup->finished) {
        lookup->abandoned = true;
        lock.unlock();
        // A lookup taken off the queue before it ran sends no notification.
        if (gai_cancel(&lookup->request) == EAI_CANCELED) {
            delete held;
        }
        return {};
    }
    std::vector<IpAddress> addresses;
    if (gai_error(&lookup->request) == 0) {
        addresses = Addresses(lookup->request.ar_result);
    }
    freeaddrinfo(lookup->request.ar_result);
    lookup->request.ar_result = nullptr;
    return addresses;
}

}  // namespace orbitune
