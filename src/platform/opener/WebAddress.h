#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// An IPv4 or IPv6 address as bytes (IPv4 in the first four).
struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};

    static IpAddress V4(std::uint32_t value);
    std::string ToString() const;
    bool operator==(const IpAddress&) const = default;
};

// True for an address of the public internet: not loopback, private, shared (carrier NAT),
// link-local, unique-local, multicast, documentation, benchmarking or otherwise reserved;
// an IPv6 address that carries an IPv4 one (mapped, NAT64, 6to4) is judged by that one.
bool IsPublicAddress(const IpAddress& address);

// An http or https address read as a browser reads it (the WHATWG URL rules), as far as
// where it leads goes: the scheme and the host, which is an IP literal in any of its
// forms (127.1, 2130706433, 0x7f.0.0.1, 0177.0.0.1, [::ffff:127.0.0.1]) or a name.
struct WebAddress {
    std::string scheme;  // "http" or "https"
    // The host in lower case, a trailing dot removed; for an IP literal its usual form.
    std::string host;
    std::optional<IpAddress> literal;

    // The address, or the reason it is refused: not http(s), spaces or control
    // characters, a user name or password in it, no host, a host that is neither a
    // well-formed IP literal nor a name of letters, digits, '-', '_' and dots (percent
    // escapes and other scripts included), or a port that is not a port.
    static std::optional<WebAddress> Parse(std::string_view address, std::string& why);
};

}  // namespace orbitune
