#pragma once

#include "Adsr.h"
#include "Dsp.h"
#include "Oscillator.h"
#include "Rng.h"
#include "StereoBuffer.h"

namespace orbitune::songgen {

// One played note of a melodic part.
struct NoteEvent {
    double time = 0.0;      // seconds from the song start
    double duration = 0.0;  // seconds the key is held
    int midi = 60;
    float velocity = 0.8f;  // 0..1
    double pan = 0.0;       // -1 .. 1, added to the part's pan
};

enum class VoiceKind { Subtractive, FmKeys };

// The sound of a melodic part.
struct Patch {
    VoiceKind kind = VoiceKind::Subtractive;
    Wave wave1 = Wave::Saw;
    Wave wave2 = Wave::Saw;
    double mix2 = 0.0;  // share of the second oscillator
    double detune2Cents = 0.0;
    int octave2 = 0;
    int unison = 1;  // stacked copies of the voice, detuned and spread
    double unisonCents = 0.0;
    double spread = 0.0;    // stereo width of the unison copies
    double subLevel = 0.0;  // sine one octave down
    double noiseLevel = 0.0;

    double cutoff = 4000.0;  // low-pass, Hz
    double q = 0.707;
    double filterEnvOctaves = 0.0;  // filter envelope depth
    double keyTrack = 0.0;          // 1: the cutoff follows the pitch fully
    double velocityToCutoff = 0.0;  // octaves per full velocity
    Adsr amp;
    Adsr filterEnv{0.002, 0.3, 0.0, 0.2};

    double vibratoCents = 0.0;
    double vibratoRate = 5.0;
    double vibratoDelay = 0.25;
    double pitchDropSemis = 0.0;  // a short fall into the note
    double pitchDropTime = 0.02;

    // Electric-piano voice.
    double fmRatio = 1.0;
    double fmIndex = 1.5;
    double fmDecay = 0.6;
    double tineLevel = 0.15;
    double tremoloDepth = 0.0;
    double tremoloRate = 4.0;

    double drive = 0.0;
    double gain = 1.0;
    bool randomPhase = true;
};

// Renders one note into its own buffer (the note's start is frame 0).
StereoBuffer RenderNote(const Patch& patch, const NoteEvent& note, Rng& rng);

}  // namespace orbitune::songgen
