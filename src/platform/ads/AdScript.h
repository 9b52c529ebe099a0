#pragma once

#include "platform/ads/AdTypes.h"

#include <string>

// Outcomes a test scripts for the next loads and shows of a format. Without a script a
// load fills with the network's fill rate and a show plays to its end.
namespace orbitune::ads {

struct LoadOutcome {
    enum class Kind { Fill, Error, NoAdNoError };
    Kind kind = Kind::Fill;
    AdError error;

    static LoadOutcome Fill() { return {Kind::Fill, {}}; }
    static LoadOutcome Fail(int code, std::string message) {
        return {Kind::Error, AdError{code, std::move(message)}};
    }
    // The load ends with neither an ad nor an error.
    static LoadOutcome NoAdNoError() { return {Kind::NoAdNoError, {}}; }
};

struct ShowOutcome {
    enum class Kind {
        // Plays to its end (a rewarded ad pays out there) and closes itself when the
        // network closes ads on its own; otherwise waits for the close button.
        WatchToEnd,
        // The viewer closes the ad right after it opened: no payout.
        CloseBeforePayout,
        // Plays to its end, then stays on screen until the close button is pressed.
        WaitForClose,
        // The show fails with `error`.
        FailToShow,
    };
    Kind kind = Kind::WatchToEnd;
    AdError error;

    static ShowOutcome WatchToEnd() { return {Kind::WatchToEnd, {}}; }
    static ShowOutcome CloseBeforePayout() { return {Kind::CloseBeforePayout, {}}; }
    static ShowOutcome WaitForClose() { return {Kind::WaitForClose, {}}; }
    static ShowOutcome FailToShow(int code, std::string message) {
        return {Kind::FailToShow, AdError{code, std::move(message)}};
    }
};

}  // namespace orbitune::ads
