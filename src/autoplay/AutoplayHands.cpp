/*
 * Turns a name into the kind of input it stands for; the match is exact, so "Touch" or an empty
 * name gives no value.
 */
#include "autoplay/AutoplayHands.h"

namespace orbitune {

std::optional<AutoplayHands> ParseAutoplayHands(std::string_view name) {
    if (name == "touch") {
        return AutoplayHands::Touch;
    }
    if (name == "keys") {
        return AutoplayHands::Keys;
    }
    if (name == "controller") {
        return AutoplayHands::Controller;
    }
    return std::nullopt;
}

}  // namespace orbitune
