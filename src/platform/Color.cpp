/*
 * Converts colours between float channels, bytes and hex text, and blends them. ToHex goes through
 * ToBytes and FromHex through FromBytes, so a parsed colour written back gives the same digits.
 */
#include "platform/Color.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // -1 marks a non-digit, because 0 is a valid digit value.
    return -1;
}

std::uint8_t ToByte(float channel) {
    // NaN becomes 0 first: clamp would let it through, and lround has no defined result for it.
    float clamped = std::clamp(std::isnan(channel) ? 0.0f : channel, 0.0f, 1.0f);
    // Rounds rather than truncates: 0.5 gives 127.5 and so 128.
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 255, so six digits give an opaque colour.
    std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Two digits make one byte: "8F" is 8 * 16 + 15 = 143.
        bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::array<std::uint8_t, 4> Color::ToBytes() const {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (std::uint8_t byte : ToBytes()) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
    // A t outside 0..1 gives an end colour, never one beyond it.
    t = std::clamp(t, 0.0f, 1.0f);
    return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                 from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t);
}

}  // namespace orbitune
