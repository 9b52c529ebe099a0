#pragma once

#include <vector>

namespace orbitune::songgen {

// A key: its tonic as a MIDI note and its mode. Degrees count scale steps from the tonic
// (0 = tonic, 7 = tonic an octave up, -1 = the step below).
struct Key {
    int tonic = 60;
    bool minor = false;

    int Note(int degree) const;
    // The degree whose note is nearest to `midi` (ties go down).
    int NearestDegree(int midi) const;
};

// A chord built in thirds on a scale degree: 3 notes (triad), 4 (seventh) or 5 (ninth).
struct Chord {
    int degree = 0;
    int size = 3;

    // Degrees of the chord's notes, root first, in the octave of the root.
    std::vector<int> Degrees() const;
    // True when `degree` (any octave) is one of the chord's notes.
    bool Contains(int degree) const;
};

int WrapDegree(int degree);  // 0..6

// The chord's notes placed in [low, low + 12) and then ordered so that they move as little as
// possible from `previous` (empty: the lowest inversion).
std::vector<int> VoiceChord(const Key& key, const Chord& chord, int low,
                            const std::vector<int>& previous);

}  // namespace orbitune::songgen
