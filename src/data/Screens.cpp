/*
 * Looks screens and pop-ups up in the constexpr tables built from the header's macros. Each lookup
 * is a linear scan with an answer of its own for a value the table lacks.
 */
#include "data/Screens.h"

namespace orbitune {

std::string ScreenName(Screen screen) {
    for (const ScreenInfo& info : kScreens) {
        if (info.screen == screen) {
            return std::string(info.name);
        }
    }
    // Tag 6 belongs to no screen, so a Screen cast from it gives "Screen(6)".
    return "Screen(" + std::to_string(static_cast<int32_t>(screen)) + ")";
}

std::string PopUpName(PopUp popUp) {
    for (const PopUpInfo& info : kPopUps) {
        if (info.popUp == popUp) {
            return std::string(info.name);
        }
    }
    return "PopUp(" + std::to_string(static_cast<int32_t>(popUp)) + ")";
}

BackKeyRule BackKeyRuleOf(Screen screen) {
    for (const ScreenInfo& info : kScreens) {
        if (info.screen == screen) {
            return info.backKey;
        }
    }
    return BackKeyRule::AskToQuit;
}

std::optional<Screen> BackKeyTarget(Screen screen) {
    for (const ScreenInfo& info : kScreens) {
        if (info.screen == screen) {
            return info.backKeyTarget;
        }
    }
    // Only for a screen not in the table; a listed screen whose rule does not switch returns its
    // own nullopt above.
    return std::nullopt;
}

}  // namespace orbitune
