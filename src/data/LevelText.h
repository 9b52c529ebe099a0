#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// The number rules shared by the level's list strings and the authoring tools' pasted text.
namespace LevelText {

// Every separator splits; empty pieces count, so a trailing separator gives a last empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// Optionally signed decimal integer in int32 range, nothing else (no spaces, no point).
bool ParseInt32(std::string_view piece, int32_t& out);

// Decimal number with a point as separator; no exponent, no inf or nan. Locale-free.
bool ParseDecimalFloat(std::string_view piece, float& out);

// The text quoted for an error message, shortened when long.
std::string Quoted(std::string_view text);

}  // namespace LevelText

}  // namespace orbitune
