#pragma once

#include <optional>
#include <string_view>

namespace orbitune {

// What the bot plays with, as a player might: a finger (or the mouse), the keyboard alone,
// or a game controller alone.
enum class AutoplayHands { Touch, Keys, Controller };

// "touch", "keys" or "controller".
std::optional<AutoplayHands> ParseAutoplayHands(std::string_view name);

}  // namespace orbitune
