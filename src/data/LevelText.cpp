/*
 * Splits list text and turns the pieces into numbers under strict rules. Both parsers first let
 * StripPlus remove a leading plus, which std::from_chars does not accept, and then demand that the
 * whole piece is used up. Parsing allocates nothing, and bad input gives false rather than an
 * exception.
 */
#include "data/LevelText.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace orbitune::LevelText {

namespace {

constexpr size_t kQuotedTextLimit = 60;

// A leading '+' is accepted like a leading '-'; a second sign is not.
bool StripPlus(std::string_view& piece) {
    if (piece.empty() || piece.front() != '+') {
        return true;
    }
    piece.remove_prefix(1);
    return piece.empty() || (piece.front() != '+' && piece.front() != '-');
}

}  // namespace

// The pieces are views into text, which must outlive them. "1,2," gives "1", "2" and "", and an
// empty text gives one empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool ParseInt32(std::string_view piece, int32_t& out) {
    if (!StripPlus(piece) || piece.empty()) {
        return false;
    }
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, out);
    // Comparing with end refuses "12a"; out already holds 12 by then, so use it only after true.
    return ec == std::errc{} && ptr == end;
}

bool ParseDecimalFloat(std::string_view piece, float& out) {
    if (!StripPlus(piece) || piece.empty()) {
        return false;
    }
    const char* end = piece.data() + piece.size();
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(piece.data(), end, value, std::chars_format::fixed);
    // The finite test is needed because from_chars itself accepts "inf" and "nan".
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

std::string Quoted(std::string_view text) {
    // fmt rather than operator+: GCC 12 at -O3 warns falsely on "literal" + std::string.
    if (text.size() > kQuotedTextLimit) {
        return fmt::format("\"{}...\"", text.substr(0, kQuotedTextLimit));
    }
    return fmt::format("\"{}\"", text);
}

}  // namespace orbitune::LevelText
