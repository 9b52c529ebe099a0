/*
 * Checks which web addresses are handed to the system to be opened, and how host names are looked
 * up. The opener is built with a callback that records addresses and with a fixed name table, so
 * its test needs no network. Open starts the work, the test drains the dispatcher until the opener
 * is idle, and the log and the recorded addresses are then compared with the table of cases. The
 * last test calls the real resolver.
 */
#include "platform/Log.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/opener/AddressOpener.h"
#include "platform/opener/HostResolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace orbitune {
namespace {

using namespace std::chrono_literals;

// Brackets make the text an IPv6 host, so the address parser itself does the conversion. The text
// must be a valid literal, because the result is dereferenced unchecked.
IpAddress V6(const char* text) {
    std::string why;
    return *WebAddress::Parse(std::string("http://[") + text + "]/", why)->literal;
}

// A small name service: what each test host stands for.
std::vector<IpAddress> Names(const std::string& host, std::chrono::milliseconds,
                             const std::atomic<bool>*) {
    // Built on the first call and only read afterwards. The numbers hold one octet per byte, high
    // byte first: 0x5DB8D70E is 93, 184, 215, 14 and 0x0A000005 is 10, 0, 0, 5. The mixed host has
    // a public and a loopback address, and the second must be enough to refuse it.
    static const std::map<std::string, std::vector<IpAddress>> names = {
        {"example.com", {IpAddress::V4(0x5DB8D70E), V6("2606:2800:21f:cb07:6820:80da:af6b:8b2c")}},
        {"private.test", {IpAddress::V4(0x0A000005)}},
        {"mixed.test", {IpAddress::V4(0x5DB8D70E), IpAddress::V4(0x7F000001)}},
        {"linklocal.test", {V6("fe80::1")}},
    };
    // A name that is not in the table gives an empty list, which the opener reports as not
    // resolving.
    auto found = names.find(host);
    return found == names.end() ? std::vector<IpAddress>{} : found->second;
}

struct Case {
    const char* address;
    bool opened;
    const char* why;  // the end of the warning for a refused one
};

// Only an address of the public internet is opened: the host as a browser reads it, an
// IP literal in any form, or a name whose every address is public.
TEST(AddressOpenerTest, OpensOnlyPublicWebAddresses) {
    // Several rows spell one address in different ways. 2130706433, 0x7f000001 and octal
    // 017700000001 are all 127 * 2^24 + 1, and in 127.1 the last part fills the three remaining
    // bytes. 1572395790 is public: 93 * 2^24 + 184 * 2^16 + 219 * 2^8 + 14. A leading zero means
    // octal, so 08 is no number. Some IPv6 forms carry an IPv4 address: a00:1 after 64:ff9b::
    // holds the octets 10, 0, 0, 1.
    const Case cases[] = {
        {"https://example.com/apps/x", true, ""},
        {"HTTPS://Example.COM./c?d=e", true, ""},
        {"http://93.184.215.14/", true, ""},
        {"http://1572395790/", true, ""},
        {"https://8.8.8.8:443/x", true, ""},
        {"https://[2606:2800:220:1:248:1893:25c8:1946]/", true, ""},
        {"", false, "only http and https addresses are opened"},
        {"c", false, "only http and https addresses are opened"},
        {"file:///etc/passwd", false, "only http and https addresses are opened"},
        {"javascript:alert(1)", false, "only http and https addresses are opened"},
        {"intent://x", false, "only http and https addresses are opened"},
        {"ftp://a.b", false, "only http and https addresses are opened"},
        {"https://", false, "it has no host"},
        {"https:///path", false, "it has no host"},
        {"https://a.b/ --flag", false, "it holds spaces, control characters or a backslash"},
        {"http://example.com\\@127.0.0.1/", false,
         "it holds spaces, control characters or a backslash"},
        {"http://user@example.com/", false, "it names a user"},
        {"http://example.com@127.0.0.1/", false, "it names a user"},
        {"http://127.0.0.1:631/admin", false, "its host 127.0.0.1 is not a public address"},
        {"http://127.1/", false, "its host 127.0.0.1 is not a public address"},
        {"http://2130706433/", false, "its host 127.0.0.1 is not a public address"},
        {"http://0x7f000001/", false, "its host 127.0.0.1 is not a public address"},
        {"http://0177.0.0.1/", false, "its host 127.0.0.1 is not a public address"},
        {"http://0x7F.0.0.1/", false, "its host 127.0.0.1 is not a public address"},
        {"http://017700000001/", false, "its host 127.0.0.1 is not a public address"},
        {"http://127.0.0.1./", false, "its host 127.0.0.1 is not a public address"},
        {"http://0/", false, "its host 0.0.0.0 is not a public address"},
        {"http://10.1.2.3/", false, "its host 10.1.2.3 is not a public address"},
        {"http://172.16.0.1/", false, "its host 172.16.0.1 is not a public address"},
        {"http://192.168.1.1/", false, "its host 192.168.1.1 is not a public address"},
        {"http://169.254.169.254/latest", false,
         "its host 169.254.169.254 is not a public address"},
        {"http://100.64.0.1/", false, "its host 100.64.0.1 is not a public address"},
        {"http://224.0.0.1/", false, "its host 224.0.0.1 is not a public address"},
        {"http://255.255.255.255/", false, "its host 255.255.255.255 is not a public address"},
        {"http://[::1]:8765/", false, "its host ::1 is not a public address"},
        {"http://[::]/", false, "its host :: is not a public address"},
        {"http://[::ffff:127.0.0.1]/", false, "its host ::ffff:127.0.0.1 is not a public address"},
        {"http://[::ffff:7f00:1]/", false, "its host ::ffff:127.0.0.1 is not a public address"},
        {"http://[::127.0.0.1]/", false, "its host ::127.0.0.1 is not a public address"},
        {"http://[fe80::1]/", false, "its host fe80::1 is not a public address"},
        {"http://[fc00::1]/", false, "its host fc00::1 is not a public address"},
        {"http://[fd12:3456::1]/", false, "its host fd12:3456::1 is not a public address"},
        {"http://[64:ff9b::a00:1]/", false, "its host 64:ff9b::a00:1 is not a public address"},
        {"http://[2002:7f00:1::]/", false, "its host 2002:7f00:1:: is not a public address"},
        {"http://[2001:db8::1]/", false, "its host 2001:db8::1 is not a public address"},
        {"http://[ff02::1]/", false, "its host ff02::1 is not a public address"},
        {"http://[fe80::1%25eth0]/", false, "its IPv6 address is malformed"},
        {"http://[::1/", false, "its IPv6 address is not closed"},
        {"http://256.0.0.1/", false, "its host ends in a number but is no IPv4 address"},
        {"http://1.2.3.4.5/", false, "its host ends in a number but is no IPv4 address"},
        {"http://08.0.0.1/", false, "its host ends in a number but is no IPv4 address"},
        {"http://a.123/", false, "its host ends in a number but is no IPv4 address"},
        {"http://%31%32%37.0.0.1/", false,
         "its host is not a plain name (percent escapes and other scripts are not opened)"},
        {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", false,
         "its host is not a plain name (percent escapes and other scripts are not opened)"},
        {"http://example.com:99999/", false, "its port is not a port"},
        {"http://a..b/", false, "its host has an empty label"},
        {"http://LOCALHOST/", false, "its host localhost is this machine"},
        {"http://app.localhost:3000/", false, "its host app.localhost is this machine"},
        {"https://private.test/", false,
         "its host private.test stands for an address that is not public (10.0.0.5)"},
        {"https://mixed.test/", false,
         "its host mixed.test stands for an address that is not public (93.184.215.14, "
         "127.0.0.1)"},
        {"https://linklocal.test/", false,
         "its host linklocal.test stands for an address that is not public (fe80::1)"},
        {"https://nowhere.test/", false, "its host nowhere.test does not resolve"},
    };
    // Declared before the opener that is given it, so it is destroyed after the opener.
    MainThreadDispatcher dispatcher;
    std::vector<std::string> systemOpened;
    AddressOpener opener(
        dispatcher,
        [&](const std::string& address, std::string&) {
            // Recording instead of opening keeps the test from starting a browser, and the list
            // shows exactly what would have reached the system.
            systemOpened.push_back(address);
            return true;
        },
        Names);
    LogCapture log;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        opener.Open(c.address);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // The test thread acts as the main thread: draining runs whatever is posted to the
        // dispatcher while a look-up is under way. The deadline keeps a look-up that never
        // finishes from hanging the test.
        while (opener.busy() && std::chrono::steady_clock::now() < deadline) {
            dispatcher.Drain();
            std::this_thread::sleep_for(1ms);
        }
        // The next address is opened only when this one is done, so a timeout ends the test
        // instead of mixing the results of two cases.
        ASSERT_FALSE(opener.busy());
        if (c.opened) {
            // The address is expected exactly as given: upper case and the dot after the host
            // stay, though a refusal names the host in lower case.
            expected.push_back(c.address);
            EXPECT_TRUE(log.Contains(std::string("Address opener: ") + c.address));
        } else {
            EXPECT_TRUE(
                log.Contains(std::string("Address opener refused '") + c.address + "': " + c.why));
        }
    }
    // Whole lists are compared in order, so a refused address that got through, a repeat or a
    // missing one fails even when its log line is right.
    EXPECT_EQ(opener.opened(), expected);
    EXPECT_EQ(systemOpened, expected);
}

// The system's resolver answers from the hosts file without a network, and a look-up
// given up on (its stop set) returns at once.
TEST(HostResolverTest, ResolvesWithinItsLimitAndStopsWhenAsked) {
    const std::vector<IpAddress> local = HostResolver::Resolve("localhost", 5s);
    // Without this an empty answer would skip the loop and check nothing.
    ASSERT_FALSE(local.empty());
    for (const IpAddress& address : local) {
        EXPECT_FALSE(IsPublicAddress(address)) << address.ToString();
    }
    // Set before the call, so the look-up starts out already given up. Its limit is 60 s, so
    // returning in under 30 s shows that the limit was not waited out.
    std::atomic<bool> stop{true};
    const auto start = std::chrono::steady_clock::now();
    HostResolver::Resolve("stopped.invalid", 60s, &stop);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
}  // namespace orbitune
