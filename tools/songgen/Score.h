#pragma once

#include "Drums.h"
#include "SongStyle.h"
#include "Synth.h"

#include <array>
#include <vector>

namespace orbitune::songgen {

enum class PartId { Lead, Bass, Chords, Pad, Arp };
inline constexpr size_t kPartCount = 5;

struct Section {
    SectionKind kind = SectionKind::Verse;
    int firstBar = 0;
    int bars = 0;
    double start = 0.0;  // seconds
    double end = 0.0;
    int occurrence = 0;  // how many sections of this kind came before it
};

struct FxEvent {
    enum class Kind { Riser, Impact };
    Kind kind = Kind::Impact;
    double time = 0.0;
    double duration = 0.0;
};

// A composed song: every event the renderer plays, with exact times in seconds. The level
// designer reads the same events, so the disks meet the sounds the player hears.
struct Score {
    double bpm = 120.0;
    double barSeconds = 2.0;
    double musicEnd = 0.0;  // end of the last bar
    double length = 0.0;    // musicEnd plus the ring-out tail
    std::vector<Section> sections;
    std::array<std::vector<NoteEvent>, kPartCount> parts;
    std::vector<DrumEvent> drums;
    std::vector<FxEvent> fx;
    std::vector<double> chordChanges;

    const std::vector<NoteEvent>& Part(PartId id) const { return parts[static_cast<size_t>(id)]; }
    double BeatSeconds() const { return 60.0 / bpm; }
    const Section* SectionAt(double time) const;
};

}  // namespace orbitune::songgen
