/*
 * Maps scale degrees to MIDI notes and places chords so that the voices move little from one to
 * the next. Degrees may be negative or run past one octave; a shared floor division splits them
 * into an octave and a step.
 */
#include "Music.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace orbitune::songgen {

namespace {

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Rounds down where C++ division rounds towards zero: -1 over 7 gives -1, not 0. Degree -1 in C
// major from 60 thus becomes octave -1, step 6: 60 - 12 + 11 = 59.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

int WrapDegree(int degree) {
    return degree - 7 * FloorDiv(degree, 7);
}

int Key::Note(int degree) const {
    const int octave = FloorDiv(degree, 7);
    const int step = WrapDegree(degree);
    return tonic + 12 * octave + (minor ? kMinor[step] : kMajor[step]);
}

int Key::NearestDegree(int midi) const {
    int best = 0;
    int bestDistance = INT_MAX;
    // Seven degrees span twelve semitones, so this lands close and three degrees either way are
    // searched. For 61 in C major, 60 and 62 are equally near; the strict comparison below keeps
    // the lower.
    const int guess = (midi - tonic) * 7 / 12;
    for (int d = guess - 3; d <= guess + 3; ++d) {
        const int distance = std::abs(Note(d) - midi);
        if (distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<int> Chord::Degrees() const {
    std::vector<int> out;
    for (int i = 0; i < size; ++i) {
        out.push_back(degree + 2 * i);
    }
    return out;
}

bool Chord::Contains(int d) const {
    for (int member : Degrees()) {
        if (WrapDegree(member) == WrapDegree(d)) {
            return true;
        }
    }
    return false;
}

std::vector<int> VoiceChord(const Key& key, const Chord& chord, int low,
                            const std::vector<int>& previous) {
    std::vector<int> notes;
    for (int d : chord.Degrees()) {
        int n = key.Note(d);
        while (n < low) {
            n += 12;
        }
        while (n >= low + 12) {
            n -= 12;
        }
        notes.push_back(n);
    }
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    if (previous.empty()) {
        return notes;
    }
    // Try each inversion (rotating the lowest note up an octave) and keep the smoothest.
    std::vector<int> best = notes;
    int bestCost = INT_MAX;
    std::vector<int> candidate = notes;
    for (size_t r = 0; r < notes.size(); ++r) {
        // Each inversion is also tried an octave down, though no lower than five semitones under
        // `low`. In C major with `low` 60, a G chord starts as 62, 67, 71; after 60, 64, 67 the
        // choice is 59, 62, 67, which costs 1 + 2 + 0 = 3.
        for (int shift : {-12, 0}) {
            std::vector<int> moved = candidate;
            for (int& n : moved) {
                n += shift;
            }
            int cost = 0;
            for (size_t i = 0; i < moved.size(); ++i) {
                // When the new chord has more notes than the previous one, the extra ones are
                // measured against its last note.
                const size_t j = std::min(i, previous.size() - 1);
                cost += std::abs(moved[i] - previous[j]);
            }
            if (moved.front() >= low - 5 && cost < bestCost) {
                bestCost = cost;
                best = moved;
            }
        }
        candidate.push_back(candidate.front() + 12);
        candidate.erase(candidate.begin());
    }
    return best;
}

}  // namespace orbitune::songgen
