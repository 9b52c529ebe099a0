#pragma once

#include "Drums.h"
#include "Effects.h"
#include "Music.h"
#include "Synth.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::songgen {

enum class SectionKind { Intro, Verse, Build, Chorus, Break, Outro };
inline constexpr size_t kSectionKindCount = 6;
const char* SectionName(SectionKind kind);

struct SectionPlan {
    SectionKind kind = SectionKind::Verse;
    int bars = 8;
};

// One chord of a progression and how many beats it lasts.
struct ChordStep {
    int degree = 0;
    int beats = 4;
    int size = 3;  // 3 triad, 4 seventh, 5 ninth
};
using Progression = std::vector<ChordStep>;

// Drum lanes of one bar or two: one character per sixteenth.
// 'X' accent, 'x' normal, 'o' ghost, '.' silent.
struct DrumPattern {
    std::string kick, snare, clap, hatClosed, hatOpen, rim, shaker, ride;
    const std::string& Lane(DrumHit hit) const;
};

enum class DrumLevel { None, Light, Main, Full };

// Which parts play in a section.
struct Layers {
    DrumLevel drums = DrumLevel::Main;
    bool bass = true;
    bool chords = true;
    bool pad = false;
    bool arp = false;
    bool lead = true;
};

// Note-pattern characters of the bass and chord parts (one per sixteenth):
// bass 'R' root, 'O' root an octave up, 'F' fifth, 'T' third, 'A' step toward the next root,
// chords 'X' accented hit, 'x' soft hit; both '-' hold the previous note, '.' rest.
struct BassStyle {
    std::string verse;
    std::string chorus;
    int low = 33;  // lowest MIDI note of the bass register (one octave wide)
    double gate = 0.85;
};

struct ChordStyle {
    std::string verse;
    std::string chorus;
    int low = 57;
    double strum = 0.0;  // seconds between the notes of one hit
    double gate = 0.9;
};

struct ArpStyle {
    int stepLength = 2;  // sixteenths per arpeggio note
    int low = 64;
    int octaves = 2;
    bool upDown = false;
    double gate = 0.6;
};

struct MelodyStyle {
    int octave = 1;  // the lead's degree 0 sits this many octaves above the key's tonic
    int lowDegree = -2;
    int highDegree = 10;
    int verseCenter = 2;
    int chorusCenter = 5;
    double verseDensity = 0.45;
    double chorusDensity = 0.65;
    int shortest = 2;  // shortest note in sixteenths: 1, 2 or 4
    double legato = 0.9;
};

// How one part sounds in the mix.
struct PartSound {
    Patch patch;
    double levelDb = -18.0;  // loudness (RMS while it plays) the mix sets the part to
    double pan = 0.0;
    double reverb = 0.15;  // send levels
    double delay = 0.0;
    bool sidechain = false;  // ducks under the kick
};

struct MixStyle {
    ReverbSettings reverb;
    double reverbReturn = 1.0;
    double delayBeats = 0.75;
    double delayFeedback = 0.35;
    double delayReturn = 0.6;
    double sidechainDepth = 0.0;
    double drumLevelDb = -13.0;  // loudness of the whole kit while it plays
    double drumLowpassHz = 0.0;  // 0: open
    double drumReverb = 0.08;
    double snareReverb = 0.2;
    bool vinyl = false;  // crackle and hiss of an old record
    double targetRmsDb = -15.0;
};

// Everything that makes one song: its catalogue data, its composition rules and its sound.
struct SongStyle {
    std::string slug;
    std::string title;
    std::string genre;
    double bpm = 120.0;
    Key key;
    double swing = 0.0;  // share of a sixteenth by which off-beat sixteenths are late
    uint64_t seed = 1;

    std::vector<SectionPlan> sections;
    std::array<Progression, kSectionKindCount> progressions;
    std::array<Layers, kSectionKindCount> layers;
    DrumPattern lightDrums;
    DrumPattern mainDrums;
    DrumPattern fullDrums;
    DrumKitStyle kit;
    BassStyle bass;
    ChordStyle chords;
    ArpStyle arp;
    MelodyStyle melody;

    PartSound lead;
    PartSound bassSound;
    PartSound chordSound;
    PartSound pad;
    PartSound arpSound;
    MixStyle mix;

    // Level: flight time of a disk, price, and how hard the level gets from start to end.
    float noteTime = 2.0f;
    int cost = 0;
    double difficultyStart = 0.0;
    double difficultyEnd = 1.0;
    int sameSupplySpace = 0;
    int sameSupplyNumber = 0;

    const Progression& ProgressionFor(SectionKind kind) const {
        return progressions[static_cast<size_t>(kind)];
    }
    const Layers& LayersFor(SectionKind kind) const { return layers[static_cast<size_t>(kind)]; }
};

}  // namespace orbitune::songgen
