#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitune {

// A TrueType font baked into a glyph atlas (Latin-1 plus common punctuation, stars and
// arrows), for the interface's labels. The atlas is an 8-bit coverage picture; the
// renderer takes it for upload, and only the glyph metrics stay.
class Font {
  public:
    static constexpr int kAtlasSize = 2048;
    static constexpr float kBakePixels = 64.0f;

    // Null (logged) when the file cannot be read or is not a font.
    static std::unique_ptr<Font> Load(const std::string& path);
    ~Font();

    struct Glyph {
        // Quad corners relative to the pen on the baseline (y up), in baked pixels, and
        // the atlas coordinates (v = 0 at the atlas top).
        glm::vec2 min, max;
        glm::vec2 uvMin, uvMax;
        float advance = 0.0f;
    };

    // The glyph of a code point; '?' stands in for ones the atlas lacks.
    const Glyph& GlyphFor(std::uint32_t codePoint) const;
    // Baked-pixel metrics: ascent above and descent below the baseline (descent < 0).
    float ascent() const { return _ascent; }
    float descent() const { return _descent; }
    float lineGap() const { return _lineGap; }
    // Width of a line of text in baked pixels.
    float Measure(std::string_view utf8) const;
    // The longest start of the line that, with an ellipsis after it, is at most `width`
    // baked pixels wide (the line itself when it fits; trailing spaces dropped before the
    // ellipsis; the ellipsis alone when not even one character fits).
    std::string Shortened(std::string_view utf8, float width) const;

    // Hands the atlas over (empty from then on): once on the GPU, 4 MB of pixels a font
    // would only sit in memory.
    std::vector<std::uint8_t> TakeAtlas() { return std::move(_atlas); }

    // Decodes one UTF-8 code point at `at`, moving past it; bad bytes give U+FFFD.
    static std::uint32_t NextCodePoint(std::string_view text, size_t& at);

  private:
    Font() = default;

    std::vector<std::uint8_t> _atlas;
    std::vector<std::pair<std::uint32_t, Glyph>> _glyphs;  // sorted by code point
    Glyph _fallback;
    float _ascent = 0.0f;
    float _descent = 0.0f;
    float _lineGap = 0.0f;
};

}  // namespace orbitune
