/*
 * Decides whether an address may be opened and passes accepted ones to the system opener. Open
 * settles malformed addresses, local names and IP literals at once; other host names go through
 * _lookups to a worker thread, whose answer returns through the dispatcher to Decide. The mutex
 * guards _lookups, while _opened is touched on the main thread alone and so needs no lock.
 */
#include "platform/opener/AddressOpener.h"

#include "platform/Log.h"
#include "platform/opener/HostResolver.h"

#include <algorithm>
#include <memory>

namespace orbitune {
namespace {

bool IsLocalName(const std::string& host) {
    return host == "localhost" || host.ends_with(".localhost");
}

std::string Listed(const std::vector<IpAddress>& addresses) {
    std::string list;
    for (const IpAddress& address : addresses) {
        list += (list.empty() ? "" : ", ") + address.ToString();
    }
    return list;
}

}  // namespace

AddressOpener::AddressOpener(MainThreadDispatcher& dispatcher, SystemOpener system,
                             Resolver resolver)
    : _dispatcher(dispatcher),
      _system(std::move(system)),
      _resolver(resolver ? std::move(resolver) : Resolver(&HostResolver::Resolve)) {}

// The resolver is given _stopping as well, so a look-up that watches it can end before its time
// limit and join need not wait for all of it. Look-ups still queued are discarded.
AddressOpener::~AddressOpener() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
}

std::string AddressOpener::Refusal(std::string_view address) {
    std::string why;
    std::optional<WebAddress> parsed = WebAddress::Parse(address, why);
    if (!parsed) {
        return why;
    }
    if (parsed->literal && !IsPublicAddress(*parsed->literal)) {
        return "its host " + parsed->host + " is not a public address";
    }
    if (IsLocalName(parsed->host)) {
        return "its host " + parsed->host + " is this machine";
    }
    return {};
}

bool AddressOpener::Open(const std::string& address) {
    const std::string why = Refusal(address);
    if (!why.empty()) {
        Refuse(address, why);
        return false;
    }
    std::string ignored;
    // Refusal has just parsed the same text successfully, so the result can be dereferenced.
    const WebAddress parsed = *WebAddress::Parse(address, ignored);
    if (parsed.literal) {
        Accept(address);
        return true;
    }
    // Counted until Decide has run on the main thread, so busy() also covers the time an answer
    // spends in the dispatcher.
    ++_pending;
    {
        std::lock_guard lock(_mutex);
        _lookups.push_back({address, parsed.host});
        if (!_thread.joinable()) {
            _thread = std::thread([this] { RunLookups(); });
        }
    }
    _wake.notify_all();
    return true;
}

void AddressOpener::RunLookups() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_lookups.empty()) {
            _wake.wait(lock);
            continue;
        }
        Lookup next = std::move(_lookups.front());
        _lookups.pop_front();
        // Unlocked for the look-up, which may take up to 5 seconds, so that Open can queue more
        // without blocking the main thread.
        lock.unlock();
        std::vector<IpAddress> found = _resolver(next.host, kLookupLimit, &_stopping);
        // Decided on the main thread, and not at all once the opener is gone.
        _dispatcher.Enqueue([this, alive = std::weak_ptr<int>(_alive), next = std::move(next),
                             found = std::move(found)] {
            // The closure can outlive the opener in the dispatcher's queue, so `this` is used only
            // after the weak pointer shows that it still exists.
            if (alive.lock()) {
                Decide(next.address, next.host, found);
                --_pending;
            }
        });
        lock.lock();
    }
}

void AddressOpener::Decide(const std::string& address, const std::string& host,
                           const std::vector<IpAddress>& found) {
    // Tested apart because all_of is true for an empty list, which would accept a name that does
    // not resolve.
    if (found.empty()) {
        Refuse(address, "its host " + host + " does not resolve");
        return;
    }
    // Every address counts: a browser may take any of them.
    if (!std::all_of(found.begin(), found.end(), IsPublicAddress)) {
        Refuse(address, "its host " + host + " stands for an address that is not public (" +
                            Listed(found) + ")");
        return;
    }
    Accept(address);
}

void AddressOpener::Refuse(const std::string& address, const std::string& why) {
    Log::Warning("Address opener refused '" + address + "': " + why);
}

void AddressOpener::Accept(const std::string& address) {
    _opened.push_back(address);
    std::string error;
    // Without a system opener the test stops at the null check and the address is just logged.
    if (_system && !_system(address, error)) {
        Log::Warning("Address opener could not open " + address + ": " + error);
        return;
    }
    Log::Info("Address opener: " + address);
}

}  // namespace orbitune
