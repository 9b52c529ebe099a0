#pragma once

#include "data/NewLevelData.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/OnsetAnalyzer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orbitune {

enum class LevelDifficulty { Easy, Normal, Hard };

// "easy", "normal" or "hard".
std::optional<LevelDifficulty> ParseLevelDifficulty(std::string_view text);
const char* LevelDifficultyName(LevelDifficulty difficulty);

// The onset detection settings that find a song's kicks, snares and melody notes best.
OnsetOptions MusicLevelDesignerDetection();

struct MusicLevelOptions {
    LevelDifficulty difficulty = LevelDifficulty::Normal;
    std::string name;
    std::string artist;
    float noteTime = 2.0f;
    // The most disks the level may have; 0: as many as the music and the difficulty's cap
    // per minute give.
    int maxDisks = 0;
    OnsetOptions detection = MusicLevelDesignerDetection();
    // The longest sound decoded (the game's cap; none for the level tool).
    DecodeLimits decodeLimits;
};

// The level made from an MP3, and what it took.
struct MusicLevelResult {
    std::optional<NewLevelData> level;  // set exactly when `error` is empty
    std::string error;
    AudioAnalysis analysis;
    double decodeSeconds = 0.0;
    double analyseSeconds = 0.0;
    double designSeconds = 0.0;

    explicit operator bool() const { return level.has_value(); }
};

// Makes a playable level from any song: disks on the detected onsets, thinned to what the
// difficulty allows (a shortest gap that follows the music's own pulse, and a cap per
// minute), on the beat grid where the music has few attacks; their score areas, obstacles and turns
// shaped by the music's loudness and by how far the ball can turn in the time between two disks,
// and colour changers where the loudness changes section. Deterministic: the same audio gives the
// same level.
class MusicLevelDesigner {
  public:
    static constexpr double MinDiskGapSeconds = 0.35;

    // The level record (its eight lists and, through SetData, its disk list) from an
    // analysis. Catalogue fields other than the name, artist and flight time are left empty.
    static NewLevelData Design(const AudioAnalysis& analysis, const MusicLevelOptions& options);

    // Decodes the MP3 bytes, analyses them and designs the level. `sourceName` names the
    // file in the error of a stream that is not a playable MP3.
    static MusicLevelResult FromMp3(std::span<const uint8_t> bytes, std::string_view sourceName,
                                    const MusicLevelOptions& options);
    // The same, taking the bytes: the analysis reads the song from them without a copy (an
    // hour-long song would otherwise be in memory twice).
    static MusicLevelResult FromMp3(std::vector<uint8_t>&& bytes, std::string_view sourceName,
                                    const MusicLevelOptions& options);

    // The most disks any minute of a level holds at this difficulty.
    static int MostDisksPerMinute(LevelDifficulty difficulty);

    // Disks that are not colour changers: what a player meets.
    static size_t PlayableDisks(const NewLevelData& level);

    // Ring angle at which the ball meets the middle of a disk's score area.
    static double ScoreAreaCentre(float rotation, int areaAngle);
};

}  // namespace orbitune
