// The ad-click address reader: where an address leads, as a browser reads it.
#include "FuzzSupport.h"
#include "platform/opener/AddressOpener.h"
#include "platform/opener/WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view text = fuzz::AsText(data, size);
    std::string why;
    const std::optional<WebAddress> parsed = WebAddress::Parse(text, why);
    const std::string refusal = AddressOpener::Refusal(text);
    if (!parsed) {
        // A refused address says why.
        if (why.empty() || refusal.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (parsed->scheme != "http" && parsed->scheme != "https") {
        __builtin_trap();
    }
    if (parsed->literal) {
        // The literal's usual form reads back as the same address, and the opener refuses
        // exactly the addresses that are not public.
        const std::string host = parsed->literal->v6 ? "[" + parsed->host + "]" : parsed->host;
        const std::optional<WebAddress> again = WebAddress::Parse("http://" + host + "/", why);
        if (!again || !again->literal || !(*again->literal == *parsed->literal)) {
            __builtin_trap();
        }
        if (refusal.empty() != IsPublicAddress(*parsed->literal)) {
            __builtin_trap();
        }
    }
    return 0;
}
