// Content links resolved against the content base: a relative link never leaves it.
#include "FuzzSupport.h"
#include "platform/io/ContentUrl.h"

#include <algorithm>

namespace {

// True when the resolved address, taken path segment by path segment, stays inside base.
bool StaysInside(const std::string& base, const std::string& resolved) {
    if (!resolved.starts_with(base)) {
        return false;
    }
    // The prefix alone proves little, since dot segments can still climb out. After the base,
    // "a/../../x" takes the depth to 1, 0 and then -1, which is outside.
    std::string_view rest(resolved);
    rest.remove_prefix(base.size());
    rest = rest.substr(0, rest.find_first_of("?#"));
    int depth = 0;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        // Percent-encoded dots count as dots, because URL parsers treat them so.
        if (segment == ".." || segment == "%2e%2e" || segment == "%2E%2E" || segment == ".%2e" ||
            segment == "%2e." || segment == ".%2E" || segment == "%2E.") {
            if (--depth < 0) {
                return false;
            }
        } else if (!segment.empty() && segment != ".") {
            // Empty segments and single dots don't go deeper, so they can't pay for a later step
            // up.
            ++depth;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view link = fuzz::AsText(data, size);
    for (const std::string base :
         {"https://media.example/songs/", "file:///opt/orbitune/content/"}) {
        std::optional<std::string> resolved = ResolveContentUrl(base, link);
        // A refused link has no address to check, and an absolute one may point anywhere.
        if (!resolved || IsAbsoluteUrl(link)) {
            continue;
        }
        // Many URL parsers read a backslash as a slash, which the segment walk would miss. The
        // trap makes the fuzzer keep the input.
        if (!StaysInside(base, *resolved) ||
            std::find(resolved->begin(), resolved->end(), '\\') != resolved->end()) {
            __builtin_trap();
        }
    }
    return 0;
}
