#pragma once

#include "data/RunSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class NewLevelData;

// One frame of a run as the simulation saw it: the frame's length and the input latched
// for it (the primary pointer, the touch count, the keys and the controller a run reads).
struct ReplayFrame {
    double seconds = 1.0 / 60.0;
    bool pointerDown = false;
    int touches = 0;
    float x = 0.5f;
    float y = 0.5f;
    // Bits of Replay::Keys(), in that order.
    std::uint16_t keys = 0;
    // Bits of Replay::PadButtons(), in that order, and the left stick across.
    std::uint16_t padButtons = 0;
    float stickX = 0.0f;
    // The song as the frame heard it at its start: how many of the clip's frames its
    // position moved on since the frame before (the run's first frame: from 0), and whether
    // it played. In a window that is the sound card's clock, which the frame lengths alone
    // do not give.
    std::int64_t songAdvance = 0;
    bool songPlaying = false;

    bool operator==(const ReplayFrame&) const = default;
};

// A run kept as what it takes to play it again: the game and level it was played on, the
// player's state and settings that change play, and every frame's input from the run's
// first frame to its end. docs/replay-format.md describes the file.
struct Replay {
    static constexpr char Magic[4] = {'O', 'T', 'R', 'P'};
    static constexpr std::uint16_t FormatVersion = 3;
    // The oldest version still read: its frames have no song clock.
    static constexpr std::uint16_t OldestFormatVersion = 2;
    // Limits a reader holds a file to: half an hour of frames at 240 a second.
    static constexpr std::size_t MaxFrames = 240 * 60 * 30;
    static constexpr std::size_t MaxHeaderBytes = 64 * 1024;
    static constexpr std::size_t MaxBytes = 8 * 1024 * 1024;

    std::string gameVersion;
    std::string levelName;
    std::string levelHash;  // LevelContentHash of the level played
    int song = 0;           // its catalogue position
    int ball = 0;
    // The store's diamond total when the run started (the summary reports the total), and
    // its reward step (a finish pays 100 diamonds a step).
    int diamondsAtStart = 0;
    // (A replay from before the step was recorded played on a first launch's: 1.)
    int rewardAtStart = 1;
    // The colour theme's random source (visual only; the run's rules use none).
    std::uint32_t colorSeed = 0;
    // The player's settings that change play.
    double audioOffsetMs = 0.0;
    double steeringDegreesPerScreenWidth = 540.0;
    bool keyboardSteering = false;
    double keyboardTurnDegreesPerSecond = 360.0;
    // When the run was played (seconds since 1970, UTC), for the player's lists.
    std::int64_t playedAt = 0;
    // The result the run had (its song is the replay's, its wall time 0); what playing it
    // again must give.
    std::optional<RunSummary> claim;
    // The frames carry the song's clock (a file of the oldest version does not: it plays
    // on the frame lengths alone).
    bool songClock = true;
    std::vector<ReplayFrame> frames;

    // The keys a frame records, bit 0 first.
    static const std::vector<int>& Keys();
    // The controller's buttons a frame records, bit 0 first.
    static const std::vector<int>& PadButtons();

    std::string Encode() const;
    // Reads a file's bytes; the error says what is wrong (empty on success).
    static std::string Decode(std::string_view bytes, Replay& out);

    // The file's bytes as base64 text (for a text store), and back.
    std::string EncodeText() const;
    static std::string DecodeText(std::string_view text, Replay& out);

    // Whether this replay plays on this game and this level; the reason when not.
    std::optional<std::string> RefusalFor(std::string_view version,
                                          const NewLevelData& level) const;

    bool operator==(const Replay&) const = default;
};

// The game's version, which a replay must match to play.
std::string GameVersion();

// A hash of everything of a level the run reads (its records and flight time), as 16
// hexadecimal digits.
std::string LevelContentHash(const NewLevelData& level);

}  // namespace orbitune
