/*
 * Finds where text stops being well-formed UTF-8, either to reject it or to replace the bad bytes.
 * Both public functions walk from the front, stepping by the length SequenceLength reports. On a
 * length of 0, IsValid gives up while Repaired substitutes and goes on.
 */
#include "platform/Utf8.h"

#include <cstddef>

namespace orbitune {

namespace {

// The length of the well-formed sequence at `at`, 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;   // the second byte's range, which rules out overlong forms,
    unsigned char high = 0xbf;  // surrogates and code points past U+10FFFF
    // C0 and C1 could only begin overlong forms of ASCII, so they fall through to 0.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The size test comes first: it keeps byte(1) and the loop below inside the text when a
    // sequence is cut short.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

bool Utf8::IsValid(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string Utf8::Repaired(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            repaired += "\xef\xbf\xbd";
            // Skips one byte only, so a good character after a broken lead survives: E2 41 becomes
            // U+FFFD, then "A".
            ++at;
        } else {
            repaired.append(text.substr(at, length));
            at += length;
        }
    }
    return repaired;
}

}  // namespace orbitune
