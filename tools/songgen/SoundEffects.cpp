/*
 * Synthesises the game's short sounds from patch notes and from sine and noise written sample by
 * sample. Each recipe starts with a silent buffer of fixed length, mixes its layers into it, adds
 * room in most cases, and ends with a finishing step that sets the peak. The recipes run in turn
 * on one shared generator, so changing the number of draws in one can alter those built after it.
 */
#include "SoundEffects.h"

#include "Dsp.h"
#include "Effects.h"
#include "Rng.h"
#include "Svf.h"
#include "Synth.h"

#include <cmath>

namespace orbitune::songgen {

namespace {

StereoBuffer Silence(double seconds) {
    return StereoBuffer(SecondsToFrames(seconds));
}

// Notes are added to what the buffer already holds, so calls with the same time stack into a
// chord.
void Play(StereoBuffer& out, const Patch& patch, double time, double duration, int midi,
          double velocity, Rng& rng, double pan = 0.0) {
    NoteEvent n;
    n.time = time;
    n.duration = duration;
    n.midi = midi;
    n.velocity = static_cast<float>(velocity);
    n.pan = pan;
    out.AddStereo(SecondsToFrames(time), RenderNote(patch, n, rng), 1.0);
}

// The reverb is computed from everything in the buffer so far, so this belongs after the last
// layer; anything added later would stay dry. The dry sound keeps its level and amount scales only
// the wet part.
void AddRoom(StereoBuffer& out, double amount, double room) {
    ReverbSettings settings;
    settings.roomSize = room;
    settings.damping = 0.5;
    const StereoBuffer wet = Reverb(out, settings);
    out.AddStereo(0, wet, amount);
}

// The high-pass comes before normalising because it changes the peak. The short fades come last
// and take the click off both ends; they can only lower the level, so a peak inside the first
// millisecond ends up below peakDb.
void Finish(StereoBuffer& out, double peakDb) {
    HighPass(out, 40.0);
    NormalisePeak(out, DbToGain(peakDb));
    FadeIn(out, SecondsToFrames(0.001));
    FadeOut(out, SecondsToFrames(0.03));
}

Patch Bell() {
    Patch p;
    p.kind = VoiceKind::FmKeys;
    // A ratio that is not a whole number puts the FM partials off the harmonic series, which gives
    // the metallic ring.
    p.fmRatio = 3.5;
    p.fmIndex = 1.2;
    p.fmDecay = 0.25;
    p.tineLevel = 0.0;
    p.cutoff = 9000.0;
    p.amp = {0.002, 0.6, 0.0, 0.3};
    return p;
}

Patch Brass() {
    Patch p;
    p.wave1 = Wave::Saw;
    p.wave2 = Wave::Square;
    p.mix2 = 0.3;
    p.unison = 3;
    p.unisonCents = 10.0;
    p.spread = 0.6;
    p.cutoff = 900.0;
    // At full envelope the filter opens 2.2 octaves above 900 Hz, to about 4100 Hz.
    p.filterEnvOctaves = 2.2;
    p.filterEnv = {0.04, 0.5, 0.35, 0.4};
    p.amp = {0.02, 0.3, 0.8, 0.5};
    p.vibratoCents = 8.0;
    p.vibratoDelay = 0.3;
    return p;
}

StereoBuffer GameOver(Rng& rng) {
    StereoBuffer out = Silence(2.2);
    Patch lead;
    lead.wave1 = Wave::Square;
    lead.wave2 = Wave::Saw;
    lead.mix2 = 0.4;
    lead.cutoff = 1400.0;
    lead.filterEnvOctaves = 1.0;
    lead.amp = {0.01, 0.2, 0.75, 0.25};
    lead.vibratoCents = 18.0;
    lead.vibratoRate = 5.5;
    lead.vibratoDelay = 0.15;
    // A falling minor line that sinks into its last note.
    const int line[] = {64, 62, 60, 57};
    // Notes start every 0.26 s and last 0.22 s. The fourth is played separately below at 0.78 s,
    // which is 3 * 0.26, so it keeps the beat.
    for (int i = 0; i < 3; ++i) {
        Play(out, lead, i * 0.26, 0.22, line[i], 0.8, rng);
    }
    lead.pitchDropSemis = 0.0;
    // A copy, so that the sinking pitch stays out of the low note, which is also built from lead.
    Patch last = lead;
    last.pitchDropSemis = 0.6;
    last.pitchDropTime = 0.4;
    Play(out, last, 0.78, 0.75, line[3], 0.85, rng);
    Patch low = lead;
    low.cutoff = 500.0;
    // Doubles the last note an octave lower, 45 against 57, with a darker filter.
    Play(out, low, 0.78, 0.75, 45, 0.7, rng);
    AddRoom(out, 0.35, 0.7);
    Finish(out, -3.0);
    return out;
}

StereoBuffer ButtonClick(Rng& rng) {
    StereoBuffer out = Silence(0.06);
    double phase = 0.0;
    Svf noise;
    noise.SetParams(4000.0, 0.8);
    for (int64_t i = 0; i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch drops from 1600 Hz toward 700 and is near 1030 Hz after 6 ms. The phase is
        // summed because the frequency changes with each sample.
        phase += (700.0 + 900.0 * std::exp(-t / 0.006)) / kSampleRate;
        // The noise dies six times faster than the tone, so it colours only the attack.
        const double s = std::sin(kTwoPi * phase) * std::exp(-t / 0.012) +
                         0.25 * noise.Band(rng.Bipolar()) * std::exp(-t / 0.002);
        out.left[static_cast<size_t>(i)] = static_cast<float>(s);
        out.right[static_cast<size_t>(i)] = static_cast<float>(s);
    }
    Finish(out, -6.0);
    return out;
}

// Takes the generator like the other recipes but draws nothing from it, so it leaves the later
// sounds unaffected.
StereoBuffer CountdownTick(Rng&) {
    StereoBuffer out = Silence(0.16);
    for (int64_t i = 0; i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Both frequencies are constant, so the phase can come straight from t. The higher partial
        // fades sooner, leaving a purer tone.
        const double s = std::sin(kTwoPi * 1046.5 * t) * std::exp(-t / 0.03) +
                         0.45 * std::sin(kTwoPi * 2637.0 * t) * std::exp(-t / 0.012);
        out.left[static_cast<size_t>(i)] = static_cast<float>(s);
        out.right[static_cast<size_t>(i)] = static_cast<float>(s);
    }
    Finish(out, -4.0);
    return out;
}

StereoBuffer FinishFanfare(Rng& rng) {
    StereoBuffer out = Silence(3.4);
    const Patch brass = Brass();
    const int run[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        // The run climbs from left to right, with pans of -0.2, -0.07, 0.06 and 0.19.
        Play(out, brass, i * 0.11, 0.1, run[i], 0.8, rng, -0.2 + 0.13 * i);
    }
    for (int midi : {60, 64, 67, 72, 76}) {
        // The remainder spreads the chord: 60 and 72 give 0 and sit at -0.3, while 64, 67 and 76
        // give 1 and stay in the centre.
        Play(out, brass, 0.46, 1.5, midi, 0.85, rng, (midi % 3 - 1) * 0.3);
    }
    Play(out, brass, 0.46, 1.5, 48, 0.8, rng);
    const Patch bell = Bell();
    // Eight bells pass through the four pitches twice, the last one starting at 1.44 s, each at a
    // random place in the stereo field.
    for (int i = 0; i < 8; ++i) {
        static const int kSparkle[] = {84, 88, 91, 96};
        Play(out, bell, 0.46 + i * 0.14, 0.2, kSparkle[i % 4], 0.55, rng, rng.Range(-0.7, 0.7));
    }
    // Cymbal swell under the chord.
    Svf air;
    air.SetParams(7000.0, 0.7);
    for (int64_t i = SecondsToFrames(0.46); i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate - 0.46;
        // Time is counted from the chord at 0.46 s: a 10 ms rise, then a decay with a 0.9 s time
        // constant.
        const double s =
            air.High(rng.Bipolar()) * 0.12 * std::exp(-t / 0.9) * std::min(1.0, t / 0.01);
        out.left[static_cast<size_t>(i)] += static_cast<float>(s);
        out.right[static_cast<size_t>(i)] += static_cast<float>(s * 0.9);
    }
    AddRoom(out, 0.45, 0.8);
    Finish(out, -2.0);
    return out;
}

StereoBuffer Resume(Rng& rng) {
    StereoBuffer out = Silence(0.9);
    Svf sweep;
    // Writes without a bounds check, so the sweep must stay shorter than the 0.9 s buffer.
    for (int64_t i = 0; i < SecondsToFrames(0.35); ++i) {
        const double x = static_cast<double>(i) / SecondsToFrames(0.35);
        if (i % 16 == 0) {
            // Sweeps from 500 Hz to 12 times that, 6000 Hz, by equal ratios; the cutoff is renewed
            // once per 16 samples.
            sweep.SetParams(500.0 * std::pow(12.0, x), 2.0);
        }
        // The half sine starts and ends at zero, so the noise comes and goes without a click.
        const double s = sweep.Band(rng.Bipolar()) * 0.25 * std::sin(kPi * x);
        out.left[static_cast<size_t>(i)] += static_cast<float>(s);
        out.right[static_cast<size_t>(i)] += static_cast<float>(s);
    }
    const Patch bell = Bell();
    Play(out, bell, 0.18, 0.15, 79, 0.7, rng, -0.2);
    Play(out, bell, 0.3, 0.3, 86, 0.7, rng, 0.2);
    AddRoom(out, 0.3, 0.6);
    Finish(out, -4.0);
    return out;
}

StereoBuffer Hit(Rng& rng) {
    StereoBuffer out = Silence(0.4);
    Patch bell = Bell();
    // A whole-number ratio makes the partials harmonic, so this bell is less metallic than the one
    // it is copied from.
    bell.fmRatio = 2.0;
    bell.amp = {0.001, 0.2, 0.0, 0.1};
    Play(out, bell, 0.0, 0.12, 88, 0.8, rng);
    // Seven semitones above the first note and at half its velocity, so it brightens the hit
    // without reading as a second note.
    Play(out, bell, 0.0, 0.12, 95, 0.4, rng);
    AddRoom(out, 0.2, 0.5);
    Finish(out, -5.0);
    return out;
}

StereoBuffer Obstacle(Rng& rng) {
    StereoBuffer out = Silence(0.45);
    Patch buzz;
    buzz.wave1 = Wave::Saw;
    buzz.wave2 = Wave::Saw;
    buzz.mix2 = 0.5;
    buzz.detune2Cents = 35.0;
    buzz.cutoff = 700.0;
    buzz.drive = 1.5;
    buzz.pitchDropSemis = 5.0;
    buzz.pitchDropTime = 0.06;
    buzz.amp = {0.003, 0.15, 0.4, 0.12};
    Play(out, buzz, 0.0, 0.22, 40, 0.9, rng);
    double phase = 0.0;
    // A thump under the buzz, falling from 125 Hz toward 45. Its 0.3 s must fit within the 0.45 s
    // buffer, as the index is not checked.
    for (int64_t i = 0; i < SecondsToFrames(0.3); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += (45.0 + 80.0 * std::exp(-t / 0.03)) / kSampleRate;
        const double s = std::sin(kTwoPi * phase) * std::exp(-t / 0.08) * 0.8;
        out.left[static_cast<size_t>(i)] += static_cast<float>(s);
        out.right[static_cast<size_t>(i)] += static_cast<float>(s);
    }
    Finish(out, -3.0);
    return out;
}

StereoBuffer ColourChange(Rng& rng) {
    StereoBuffer out = Silence(1.0);
    const Patch bell = Bell();
    const int run[] = {76, 80, 83, 88};
    for (int i = 0; i < 4; ++i) {
        // Steps evenly across the stereo field, from -0.45 to 0.45 in steps of 0.3.
        Play(out, bell, i * 0.06, 0.12, run[i], 0.7, rng, -0.45 + 0.3 * i);
    }
    AddRoom(out, 0.4, 0.7);
    Finish(out, -4.0);
    return out;
}

StereoBuffer Purchase(Rng& rng) {
    StereoBuffer out = Silence(0.6);
    Patch coin;
    coin.wave1 = Wave::Square;
    coin.cutoff = 6000.0;
    coin.amp = {0.002, 0.25, 0.0, 0.05};
    coin.randomPhase = false;
    Play(out, coin, 0.0, 0.07, 83, 0.8, rng);
    // The first note is already rendered, so the new envelope applies only to the second, longer
    // one, which starts as the first ends.
    coin.amp = {0.002, 0.45, 0.0, 0.1};
    Play(out, coin, 0.07, 0.4, 88, 0.8, rng);
    AddRoom(out, 0.15, 0.5);
    Finish(out, -5.0);
    return out;
}

}  // namespace

std::vector<SoundEffect> MakeSoundEffects() {
    // The fixed seed gives the recipes the same draws on every run.
    Rng rng(0x0b17u);
    std::vector<SoundEffect> out;
    // The rows also set the order in which the recipes draw from rng, and the number in each
    // matches its position in the list. Moving a row can therefore change how the sounds after it
    // come out.
    out.push_back({"game-over", 0, "run lost", GameOver(rng)});
    out.push_back({"button-click", 1, "every button", ButtonClick(rng)});
    out.push_back({"hit", 2, "spare: a score area met", Hit(rng)});
    out.push_back({"obstacle", 3, "spare: an obstacle met", Obstacle(rng)});
    out.push_back({"resume", 4, "resumed when the pause panel closes", Resume(rng)});
    out.push_back({"colour-change", 5, "spare: a colour changer met", ColourChange(rng)});
    out.push_back({"countdown-tick", 6, "game-over and pause countdowns", CountdownTick(rng)});
    out.push_back({"purchase", 7, "spare: a song or ball bought", Purchase(rng)});
    out.push_back({"finish-fanfare", 8, "song finished", FinishFanfare(rng)});
    return out;
}

}  // namespace orbitune::songgen
