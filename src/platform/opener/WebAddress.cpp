/*
 * Reads an http or https address to tell which host it leads to, and sorts IP addresses into
 * public and not public. Parse works from left to right: it takes the scheme, cuts out the
 * authority, splits off the port and then reads the host as a bracketed IPv6 literal, an IPv4
 * literal or a name. The port is checked but not kept. IsPublicAddress is a separate step that
 * Parse does not call, so a literal that parses may still be loopback or private.
 */
#include "platform/opener/WebAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace orbitune {
namespace {

// The cast to unsigned char matters here and in the character tests below: passing a negative char
// to the <cctype> functions is undefined.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}

// Splits at each dot and keeps empty labels, so "a..b" gives "a", "" and "b", and the result has
// at least one entry. The labels are views into the text behind `host`, which must outlive them
// unchanged.
std::vector<std::string_view> Labels(std::string_view host) {
    std::vector<std::string_view> labels;
    size_t start = 0;
    for (;;) {
        const size_t dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return labels;
        }
        start = dot + 1;
    }
}

template <class Test>
bool AllOf(std::string_view text, Test test) {
    return std::all_of(text.begin(), text.end(), [test](char c) { return test(c); });
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsHexPrefixed(std::string_view label) {
    return label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X');
}

// The WHATWG rule: a host whose last label is a number is an IPv4 address or nothing.
bool EndsInNumber(const std::vector<std::string_view>& labels) {
    const std::string_view last = labels.back();
    if (last.empty()) {
        return false;
    }
    if (AllOf(last, IsDigit)) {
        return true;
    }
    // A bare "0x" counts as a number too, since the test over no characters is true.
    return IsHexPrefixed(last) && AllOf(last.substr(2), IsHexDigit);
}

// One part of an IPv4 literal: decimal, 0x hex or 0-led octal.
std::optional<std::uint64_t> Ipv4Number(std::string_view part) {
    if (part.empty()) {
        return std::nullopt;
    }
    int base = 10;
    // The rest after the prefix may be empty: "0x" reads as 0.
    if (IsHexPrefixed(part)) {
        base = 16;
        part.remove_prefix(2);
    } else if (part.size() > 1 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : part) {
        // 99 is above each base, so a character that is no digit fails the same test as a digit
        // too large for the base, such as the 8 in "08".
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : 99;
        if (digit >= base) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so `value` fits 32 bits before the next multiplication and the
        // 64-bit sum cannot wrap, however long the part is.
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<IpAddress> Ipv4Literal(std::vector<std::string_view> labels) {
    if (labels.size() > 4) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> numbers;
    for (std::string_view label : labels) {
        std::optional<std::uint64_t> number = Ipv4Number(label);
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    // Every part but the last is one byte; the last fills the bytes that are left.
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    // One part leaves four bytes for the last number, four parts leave one. "127.1" has two parts,
    // so the last may fill three bytes (below 2^24), and the result is (127 << 24) + 1, which is
    // 127.0.0.1.
    const int lastBytes = 5 - static_cast<int>(numbers.size());
    if (numbers.back() >= (1ull << (8 * lastBytes))) {
        return std::nullopt;
    }
    std::uint64_t value = numbers.back();
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        value += numbers[i] << (8 * (3 - i));
    }
    return IpAddress::V4(static_cast<std::uint32_t>(value));
}

std::optional<IpAddress> Ipv6Literal(const std::string& inside) {
    IpAddress address;
    address.v6 = true;
    if (inet_pton(AF_INET6, inside.c_str(), address.bytes.data()) != 1) {
        return std::nullopt;  // a zone ("%25eth0") and every malformed form
    }
    return address;
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

std::uint32_t V4Value(const IpAddress& address, size_t at) {
    return static_cast<std::uint32_t>(address.bytes[at]) << 24 |
           static_cast<std::uint32_t>(address.bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(address.bytes[at + 2]) << 8 | address.bytes[at + 3];
}

bool InV4(std::uint32_t value, std::uint32_t network, int prefix) {
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    return (value & mask) == (network & mask);
}

bool IsPublicV4(std::uint32_t v) {
    struct Range {
        std::uint32_t network;
        int prefix;
    };
    static constexpr Range kNotPublic[] = {
        {0x00000000, 8},   // "this network"
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // shared address space (carrier NAT)
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local
        {0xAC100000, 12},  // private
        {0xC0000000, 24},  // protocol assignments
        {0xC0000200, 24},  // documentation
        {0xC0586300, 24},  // 6to4 relay anycast
        {0xC0A80000, 16},  // private
        {0xC6120000, 15},  // benchmarking
        {0xC6336400, 24},  // documentation
        {0xCB007100, 24},  // documentation
        {0xE0000000, 4},   // multicast
        {0xF0000000, 4},   // reserved, broadcast
    };
    return std::none_of(std::begin(kNotPublic), std::end(kNotPublic),
                        [v](const Range& r) { return InV4(v, r.network, r.prefix); });
}

bool StartsWith(const IpAddress& address, std::initializer_list<std::uint8_t> prefix, int bits) {
    size_t i = 0;
    for (std::uint8_t byte : prefix) {
        const int left = bits - static_cast<int>(8 * i);
        if (left <= 0) {
            break;
        }
        // A byte with fewer than eight bits left is compared by its high bits alone. With {0x20}
        // and 3 bits the mask is 0xE0, so first bytes 0x20 to 0x3F match.
        const std::uint8_t mask = left >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - left));
        if ((address.bytes[i] & mask) != (byte & mask)) {
            return false;
        }
        ++i;
    }
    return true;
}

bool IsPublicV6(const IpAddress& a) {
    // Addresses that carry an IPv4 address are judged by it.
    if (StartsWith(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96) ||
        StartsWith(a, {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0}, 96)) {
        return IsPublicV4(V4Value(a, 12));
    }
    // In 2002:7f00:1:: the bytes from index 2 are 7f 00 00 01, so it is judged as 127.0.0.1. This
    // test has to come before the global unicast one, which 2002::/16 would pass.
    if (StartsWith(a, {0x20, 0x02}, 16)) {
        return IsPublicV4(V4Value(a, 2));  // 6to4
    }
    // Only global unicast is public, less what inside it is set aside.
    if (!StartsWith(a, {0x20}, 3)) {
        return false;  // unspecified, loopback, IPv4-compatible, unique/link/site-local, multicast
    }
    return !StartsWith(a, {0x20, 0x01, 0x0D, 0xB8}, 32) &&  // documentation
           !StartsWith(a, {0x20, 0x01, 0x00}, 23) &&        // protocol assignments, Teredo
           !StartsWith(a, {0x3F, 0xFF}, 20);                // documentation
}

}  // namespace

IpAddress IpAddress::V4(std::uint32_t value) {
    IpAddress address;
    address.bytes[0] = static_cast<std::uint8_t>(value >> 24);
    address.bytes[1] = static_cast<std::uint8_t>(value >> 16);
    address.bytes[2] = static_cast<std::uint8_t>(value >> 8);
    address.bytes[3] = static_cast<std::uint8_t>(value);
    return address;
}

std::string IpAddress::ToString() const {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), text, sizeof text);
    return text;
}

bool IsPublicAddress(const IpAddress& address) {
    return address.v6 ? IsPublicV6(address) : IsPublicV4(V4Value(address, 0));
}

std::optional<WebAddress> WebAddress::Parse(std::string_view address, std::string& why) {
    WebAddress parsed;
    const size_t colon = address.find("://");
    parsed.scheme = Lowered(address.substr(0, colon == std::string_view::npos ? 0 : colon));
    if (colon == std::string_view::npos || (parsed.scheme != "http" && parsed.scheme != "https")) {
        why = "only http and https addresses are opened";
        return std::nullopt;
    }
    // A browser drops tabs and line breaks and reads a backslash as a slash, so an address holding
    // them could lead to another host than the one read here.
    const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f || c == '\\';
    });
    if (!clean) {
        why = "it holds spaces, control characters or a backslash";
        return std::nullopt;
    }
    std::string_view rest = address.substr(colon + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        why = "it names a user";
        return std::nullopt;
    }
    std::string_view host = authority;
    std::string_view port;
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) {
            why = "its IPv6 address is not closed";
            return std::nullopt;
        }
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
    } else if (const size_t portAt = host.find(':'); portAt != std::string_view::npos) {
        port = host.substr(portAt);
        host = host.substr(0, portAt);
    }
    if (!port.empty()) {
        // `port` still begins with its colon, and "host:" with no digits is accepted. The length
        // is tested before stoi, so at most five digits reach it and it cannot overflow.
        const std::string_view digits = port.substr(1);
        if (port[0] != ':' || digits.size() > 5 || !AllOf(digits, IsDigit) ||
            (!digits.empty() && std::stoi(std::string(digits)) > 65535)) {
            why = "its port is not a port";
            return std::nullopt;
        }
    }
    if (host.empty()) {
        why = "it has no host";
        return std::nullopt;
    }
    if (host.starts_with('[')) {
        parsed.literal = Ipv6Literal(std::string(host.substr(1, host.size() - 2)));
        if (!parsed.literal) {
            why = "its IPv6 address is malformed";
            return std::nullopt;
        }
        parsed.host = parsed.literal->ToString();
        return parsed;
    }
    if (!AllOf(host, IsNameCharacter)) {
        why = "its host is not a plain name (percent escapes and other scripts are not opened)";
        return std::nullopt;
    }
    std::string lowered = Lowered(host);
    // The labels point into `lowered`, so it must not change until the last use of them below.
    std::vector<std::string_view> labels = Labels(lowered);
    if (labels.size() > 1 && labels.back().empty()) {
        labels.pop_back();  // "example.com." is "example.com"
    }
    // Decided after the trailing dot is gone, so "127.0.0.1." is read as an IPv4 literal and not
    // as a name.
    if (EndsInNumber(labels)) {
        parsed.literal = Ipv4Literal(labels);
        if (!parsed.literal) {
            why = "its host ends in a number but is no IPv4 address";
            return std::nullopt;
        }
        parsed.host = parsed.literal->ToString();
        return parsed;
    }
    if (std::any_of(labels.begin(), labels.end(), [](std::string_view l) { return l.empty(); })) {
        why = "its host has an empty label";
        return std::nullopt;
    }
    if (lowered.back() == '.') {
        lowered.pop_back();
    }
    parsed.host = lowered;
    return parsed;
}

}  // namespace orbitune
