/*
 * Bakes a font file into one coverage atlas and a table of glyph metrics, then answers text-layout
 * questions from that table alone. Load packs the chosen character ranges, turns the packed quads
 * into y-up metrics, sorts the table and only then looks up the fallback. Measure and Shortened
 * step through UTF-8 with NextCodePoint and sum the advances that GlyphFor finds. The font file's
 * bytes are dropped when Load returns.
 */
#include "platform/render/Font.h"

#include "platform/Log.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace orbitune {

namespace {

// A run of `count` consecutive code points: {0x20, 0xE0} covers U+0020 to U+00FF.
struct Range {
    std::uint32_t first;
    int count;
};

// Latin-1, dashes and quotes, the ellipsis, arrows, stars, the heart and a check mark.
constexpr Range kRanges[] = {{0x20, 0xE0},   {0x2010, 0x18}, {0x2190, 0x04},
                             {0x2605, 0x02}, {0x2665, 0x01}, {0x2713, 0x01}};

}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // A file that did not open also ends up here as an empty buffer, which stb must not be given
    // to parse.
    if (bytes.empty() ||
        !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        Log::Error("Font " + path + " cannot be read; labels will not show");
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->_atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);

    std::vector<std::vector<stbtt_packedchar>> packed;
    std::vector<stbtt_pack_range> ranges;
    for (const Range& r : kRanges) {
        packed.emplace_back(static_cast<size_t>(r.count));
    }
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range range{};
        range.font_size = kBakePixels;
        range.first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
        range.num_chars = kRanges[i].count;
        // stb writes its results through this pointer, so the vectors are sized beforehand and
        // must outlive the packing.
        range.chardata_for_range = packed[i].data();
        ranges.push_back(range);
    }
    stbtt_pack_context context;
    // Stride 0 means tightly packed rows; the padding of 2 pixels keeps filtered sampling from
    // picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&context, font->_atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        Log::Error("Font " + path + ": no room for its glyphs");
        return nullptr;
    }
    // Has to come before the packing. Glyphs take twice the pixels each way in the atlas, while
    // their quads stay in baked pixels.
    stbtt_PackSetOversampling(&context, 2, 2);
    if (!stbtt_PackFontRanges(&context, bytes.data(), 0, ranges.data(),
                              static_cast<int>(ranges.size()))) {
        // Glyphs that did not fit draw as nothing: say so rather than lose letters quietly.
        Log::Error("Font " + path + ": the glyph atlas is too small; some characters are missing");
    }
    stbtt_PackEnd(&context);

    for (size_t i = 0; i < std::size(kRanges); ++i) {
        for (int c = 0; c < kRanges[i].count; ++c) {
            // The pen starts at 0 for each glyph, so the x that stb moves along is that glyph's
            // advance.
            float x = 0.0f;
            float y = 0.0f;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed[i].data(), kAtlasSize, kAtlasSize, c, &x, &y, &q, 0);
            Glyph glyph;
            // stb's y runs down; ours runs up from the baseline.
            glyph.min = {q.x0, -q.y1};
            // A quad from y0 = -40 to y1 = 5 becomes min.y = -5 and max.y = 40.
            glyph.max = {q.x1, -q.y0};
            glyph.uvMin = {q.s0, q.t0};
            glyph.uvMax = {q.s1, q.t1};
            glyph.advance = x;
            font->_glyphs.emplace_back(kRanges[i].first + static_cast<std::uint32_t>(c), glyph);
        }
    }
    std::sort(font->_glyphs.begin(), font->_glyphs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Needs the sorted table, as GlyphFor searches by halves. '?' lies in the first range, so the
    // lookup finds a real entry.
    font->_fallback = font->GlyphFor('?');

    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // Font units to baked pixels, so that ascent minus descent is 64: with 1600 and -400 the scale
    // is 0.032, giving 51.2 and -12.8.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    font->_ascent = static_cast<float>(ascent) * scale;
    font->_descent = static_cast<float>(descent) * scale;
    font->_lineGap = static_cast<float>(lineGap) * scale;
    return font;
}

const Font::Glyph& Font::GlyphFor(std::uint32_t codePoint) const {
    auto it = std::lower_bound(_glyphs.begin(), _glyphs.end(), codePoint,
                               [](const auto& entry, std::uint32_t c) { return entry.first < c; });
    // The search stops at the first entry not below the code point, which for a gap between ranges
    // is some later character.
    if (it != _glyphs.end() && it->first == codePoint) {
        return it->second;
    }
    return _fallback;
}

float Font::Measure(std::string_view utf8) const {
    float width = 0.0f;
    for (size_t at = 0; at < utf8.size();) {
        width += GlyphFor(NextCodePoint(utf8, at)).advance;
    }
    return width;
}

std::string Font::Shortened(std::string_view utf8, float width) const {
    if (Measure(utf8) <= width) {
        return std::string(utf8);
    }
    static constexpr std::string_view kEllipsis = "\u2026";
    // Negative when the ellipsis alone is too wide; the first advance then overshoots and nothing
    // is kept.
    const float room = width - Measure(kEllipsis);
    size_t kept = 0;
    float used = 0.0f;
    // Whole code points only: a cut inside one would draw as a stray mark.
    for (size_t at = 0; at < utf8.size();) {
        // With advances of 30, an ellipsis of 60 and a width of 130, room is 70: two characters
        // use 60, the third would make 90, so two are kept.
        used += GlyphFor(NextCodePoint(utf8, at)).advance;
        if (used > room) {
            break;
        }
        kept = at;
    }
    std::string_view head = utf8.substr(0, kept);
    while (!head.empty() && head.back() == ' ') {
        head.remove_suffix(1);
    }
    std::string shortened(head);
    shortened += kEllipsis;
    return shortened;
}

// `at` must be below text.size(). Each path moves it by at least one byte, which is what ends the
// callers' loops.
std::uint32_t Font::NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    const int extra = lead < 0x80           ? 0
                      : (lead >> 5) == 0x6  ? 1
                      : (lead >> 4) == 0xE  ? 2
                      : (lead >> 3) == 0x1E ? 3
                                            : -1;
    if (extra < 0 || at + static_cast<size_t>(extra) >= text.size()) {
        ++at;
        return 0xFFFD;  // a stray byte or a sequence cut short
    }
    // The mask strips the length bits from the lead byte. For E2 80 A6 it leaves 2, and the two
    // continuation bytes make it 0x80, then 0x2026.
    std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const std::uint8_t next = byte(at + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Stops on the offending byte rather than after it, so a valid character that follows
            // a broken sequence is still decoded.
            at += static_cast<size_t>(i);
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    return code;
}

}  // namespace orbitune
