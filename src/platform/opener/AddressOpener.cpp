/*
 * Checks an address, records it and passes it to the system opener if there is one. Open records
 * only what IsAllowed accepts, but does so before the hand-over, so an address the system failed
 * to open is listed too.
 */
#include "platform/opener/AddressOpener.h"

#include "platform/Log.h"

#include <algorithm>
#include <cctype>

namespace orbitune {
namespace {

// The prefix must be lower case, since only the text is folded. The length test keeps std::equal
// inside the text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

}  // namespace

bool AddressOpener::IsAllowed(std::string_view address) {
    std::string_view rest;
    if (StartsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else if (StartsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return false;
    }
    // A host must follow, and nothing the handler could read as a second argument.
    const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
        // Unsigned, so that UTF-8 bytes above 0x7f do not turn negative and count as control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    return clean && !rest.empty() && rest.front() != '/';
}

bool AddressOpener::Open(const std::string& address) {
    if (!IsAllowed(address)) {
        Log::Warning("Address opener refused '" + address +
                     "': only http and https addresses are opened");
        return false;
    }
    _opened.push_back(address);
    std::string error;
    if (_system && !_system(address, error)) {
        Log::Warning("Address opener could not open " + address + ": " + error);
        return false;
    }
    Log::Info("Address opener: " + address);
    return true;
}

}  // namespace orbitune
