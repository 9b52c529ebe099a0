#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// A colour as four floats (red, green, blue, alpha), each meant to lie in 0..1. Plain
// value: materials, palettes and particle systems hold it by value.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    // "#RRGGBB" or "#RRGGBBAA" (the '#' is optional, hex digits in either case).
    // Anything else gives no value.
    static std::optional<Color> FromHex(std::string_view text);
    // 8-bit channels, 255 = 1.0.
    static constexpr Color FromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                     std::uint8_t alpha = 255) {
        return Color(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    }

    // Channels clamped to 0..1 and rounded to the nearest 8-bit value.
    std::array<std::uint8_t, 4> ToBytes() const;
    // "#RRGGBBAA" in upper case.
    std::string ToHex() const;

    static Color Lerp(const Color& from, const Color& to, float t);

    static constexpr Color White() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color Black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color Clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    // The colour a lookup returns for an entry that does not exist: loud on purpose.
    static constexpr Color Missing() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }

    bool operator==(const Color&) const = default;
};

}  // namespace orbitune
