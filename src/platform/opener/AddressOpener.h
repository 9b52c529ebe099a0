#pragma once

#include "platform/MainThreadDispatcher.h"
#include "platform/opener/WebAddress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orbitune {

// Opens a promoted app's page in the device's browser. Only public http and https
// addresses are opened: an address whose host is loopback, private, link-local or
// otherwise not of the public internet (as an IP literal in any of its forms, or as a
// name that resolves to such an address, or to nothing) is refused with a warning, as is
// anything that is not http(s) (file:, javascript:, intent:, a bare word). A host name is
// looked up on the opener's own thread, with a time limit, and the answer reaches the
// main thread through the dispatcher: the address is opened (or refused) at a later frame.
// With a system opener (the window backend hands SDL's URL opener, which starts the
// desktop's handler without a shell) the address goes there; without one (headless) it is
// only recorded and logged.
class AddressOpener {
  public:
    // Opens the address; false with the reason in `error`.
    using SystemOpener = std::function<bool(const std::string& address, std::string& error)>;
    // The addresses a host name stands for; empty when it does not resolve in time.
    using Resolver = std::function<std::vector<IpAddress>(
        const std::string& host, std::chrono::milliseconds limit, const std::atomic<bool>* stop)>;

    static constexpr std::chrono::milliseconds kLookupLimit{5000};

    // Without a resolver, the system's (HostResolver). The dispatcher must outlive the
    // opener.
    explicit AddressOpener(MainThreadDispatcher& dispatcher, SystemOpener system = nullptr,
                           Resolver resolver = nullptr);
    ~AddressOpener();
    AddressOpener(const AddressOpener&) = delete;
    AddressOpener& operator=(const AddressOpener&) = delete;

    // Main thread. False when the address is refused at once; true when it was opened or
    // its host is being looked up.
    bool Open(const std::string& address);

    // The address's own refusal (scheme, form, an IP literal that is not public), or
    // empty when it may be opened once its host name, if it has one, resolves to public
    // addresses only.
    static std::string Refusal(std::string_view address);
    static bool IsAllowed(std::string_view address) { return Refusal(address).empty(); }

    // Every address opened, oldest first. Main thread.
    const std::vector<std::string>& opened() const { return _opened; }
    // True while a host name is being looked up (tests wait on it).
    bool busy() const { return _pending.load() > 0; }

  private:
    struct Lookup {
        std::string address;
        std::string host;
    };

    void RunLookups();
    void Decide(const std::string& address, const std::string& host,
                const std::vector<IpAddress>& found);
    void Refuse(const std::string& address, const std::string& why);
    void Accept(const std::string& address);

    MainThreadDispatcher& _dispatcher;
    SystemOpener _system;
    Resolver _resolver;
    std::vector<std::string> _opened;
    std::atomic<int> _pending{0};
    // Closures handed to the dispatcher run only while this lives (main thread).
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Lookup> _lookups;
    std::atomic<bool> _stopping{false};
    std::thread _thread;  // started by the first look-up
};

}  // namespace orbitune
