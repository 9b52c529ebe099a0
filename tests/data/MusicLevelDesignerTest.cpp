#include "data/MusicLevelDesigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orbitune {
namespace {

constexpr double FirstSwell = 0.3;

// The analysis of a piece without attacks (a serenade of sustained chords): no onsets, its
// loudness swelling in over 150 ms once every `beat` seconds from FirstSwell on, and the
// beat tracker's beats every `trackedBeat` seconds from the first swell.
AudioAnalysis Serenade(double beat, double trackedBeat, double length = 180.0) {
    AudioAnalysis a;
    a.length = length;
    a.hopSeconds = 512.0 / 44100.0;
    for (double t = 0.0; t < length; t += a.hopSeconds) {
        const double in = std::fmod(t + beat - FirstSwell, beat);
        const double swell = std::min(1.0, in / 0.15) * std::exp(-in * 1.5);
        a.energy.push_back(static_cast<float>(0.05 + 0.2 * swell));
    }
    a.bpm = 60.0 / trackedBeat;
    for (double t = FirstSwell; t < length; t += trackedBeat) {
        a.beats.push_back(t);
    }
    return a;
}

double PlayableDisksPerMinute(const NewLevelData& level, double length) {
    return static_cast<double>(MusicLevelDesigner::PlayableDisks(level)) / (length / 60.0);
}

// Without attacks the disks go on the beat grid. A tracker's wrong tempo (4:3, 3:4,
// double, half) is folded back to the beat the loudness follows: the level is the one the
// right tempo gives, every disk on a swell.
TEST(MusicLevelDesignerTest, AWrongTempoGuessOnTheBeatGridIsFoldedToTheMusicsBeat) {
    constexpr double Beat = 1.0;  // 60 bpm
    struct Guess {
        const char* name;
        double trackedBeat;
    };
    const Guess guesses[] = {
        {"80 bpm (4:3)", 0.75}, {"45 bpm (3:4)", 4.0 / 3.0}, {"120 bpm", 0.5}, {"30 bpm", 2.0}};
    for (LevelDifficulty difficulty :
         {LevelDifficulty::Easy, LevelDifficulty::Normal, LevelDifficulty::Hard}) {
        SCOPED_TRACE(LevelDifficultyName(difficulty));
        MusicLevelOptions options;
        options.difficulty = difficulty;
        const AudioAnalysis right = Serenade(Beat, Beat);
        const NewLevelData expected = MusicLevelDesigner::Design(right, options);
        ASSERT_GT(MusicLevelDesigner::PlayableDisks(expected), 0u);
        for (const Guess& guess : guesses) {
            SCOPED_TRACE(guess.name);
            const AudioAnalysis wrong = Serenade(Beat, guess.trackedBeat);
            const NewLevelData level = MusicLevelDesigner::Design(wrong, options);
            EXPECT_NEAR(PlayableDisksPerMinute(level, wrong.length),
                        PlayableDisksPerMinute(expected, right.length), 0.5);
            for (const NewDiskData& disk : level.allDiskData) {
                const double off = std::fmod(disk.timeStamp - FirstSwell + 0.5 * Beat, Beat);
                EXPECT_NEAR(off, 0.5 * Beat, 0.03) << "a disk between swells at " << disk.timeStamp;
            }
        }
    }
}

// A tracker that has the beat right keeps it, even where the loudness also repeats at
// twice the beat: the quicker of two beats the music supports as well.
TEST(MusicLevelDesignerTest, ARightTempoGuessStands) {
    for (double beat : {0.5, 0.75, 1.0}) {
        SCOPED_TRACE(beat);
        MusicLevelOptions options;
        options.difficulty = LevelDifficulty::Hard;
        const AudioAnalysis analysis = Serenade(beat, beat);
        const NewLevelData level = MusicLevelDesigner::Design(analysis, options);
        ASSERT_GT(MusicLevelDesigner::PlayableDisks(level), 0u);
        for (const NewDiskData& disk : level.allDiskData) {
            const double off = std::fmod(disk.timeStamp - FirstSwell + 0.5 * beat, beat);
            EXPECT_NEAR(off, 0.5 * beat, 0.03) << "a disk off the beat at " << disk.timeStamp;
        }
    }
}

}  // namespace
}  // namespace orbitune
