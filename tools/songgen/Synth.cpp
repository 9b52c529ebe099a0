/*
 * Renders one note of a patch into a stereo buffer of its own. RenderNote chooses between a stack
 * of oscillators behind low-pass filters and a sine whose phase is modulated by another sine. Both
 * renderers size the buffer from the amplitude envelope's length for the held time, then work out
 * pitch, tone, filter and level sample by sample. They draw from the caller's Rng, so the order in
 * which notes are rendered affects the result.
 */
#include "Synth.h"

#include "Svf.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

namespace {

constexpr int kControlInterval = 8;  // samples between filter coefficient updates

double CentsToRatio(double cents) {
    return std::pow(2.0, cents / 1200.0);
}

// One copy in the unison stack. Its oscillators keep their own phases, while the detune ratio and
// pan gains are fixed for the whole note.
struct VoiceCopy {
    Oscillator first;
    Oscillator second;
    double ratio = 1.0;
    double gainLeft = 1.0;
    double gainRight = 1.0;
};

StereoBuffer RenderSubtractive(const Patch& p, const NoteEvent& note, Rng& rng) {
    const double gate = std::max(note.duration, 0.01);
    const int64_t frames = SecondsToFrames(p.amp.Length(gate)) + 1;
    StereoBuffer out(frames);
    const double base = MidiToHz(note.midi);
    const int copies = std::max(1, p.unison);

    std::vector<VoiceCopy> voices(static_cast<size_t>(copies));
    for (int v = 0; v < copies; ++v) {
        // Spreads the copies evenly over -1 to 1; a lone copy sits at 0, which also avoids a
        // division by zero. Three copies with unisonCents 10 are detuned by -10, 0 and 10 cents.
        const double position = copies > 1 ? 2.0 * v / (copies - 1) - 1.0 : 0.0;
        VoiceCopy& copy = voices[static_cast<size_t>(v)];
        copy.ratio = CentsToRatio(p.unisonCents * position);
        PanGains(std::clamp(note.pan + p.spread * position, -1.0, 1.0), copy.gainLeft,
                 copy.gainRight);
        if (p.randomPhase) {
            copy.first.SetPhase(rng.Uniform());
            copy.second.SetPhase(rng.Uniform());
        }
    }
    // Copies with unrelated phases add up in power, not amplitude, so the sum is divided by the
    // square root of their number: four copies are halved.
    const double voiceNorm = 1.0 / std::sqrt(static_cast<double>(copies));
    const double secondRatio = CentsToRatio(p.detune2Cents) * std::pow(2.0, p.octave2);
    // 261.63 Hz is middle C, where key tracking changes nothing. With keyTrack 1, a note one
    // octave higher doubles the cutoff.
    const double keyFactor = std::pow(base / 261.63, p.keyTrack);
    const double velocityFactor = std::pow(2.0, p.velocityToCutoff * (note.velocity - 0.7));
    const double level = p.gain * (0.25 + 0.75 * note.velocity);

    Oscillator sub;
    Svf filterLeft;
    Svf filterRight;
    // The noise has its own generator, so this takes one draw from the caller's however long the
    // note is.
    Rng noise(rng.Next());
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Coefficients cost several pow calls and a tangent, so they are refreshed at intervals.
        // Sample 0 is included, so the filters are set before their first input.
        if (i % kControlInterval == 0) {
            const double env = p.filterEnv.Level(t, gate);
            const double cutoff =
                p.cutoff * keyFactor * velocityFactor * std::pow(2.0, p.filterEnvOctaves * env);
            filterLeft.SetParams(cutoff, p.q);
            filterRight.SetParams(cutoff, p.q);
        }
        double cents = 0.0;
        if (p.vibratoCents > 0.0) {
            // Vibrato starts after its delay and reaches full depth 0.3 seconds later.
            const double fadeIn = std::clamp((t - p.vibratoDelay) / 0.3, 0.0, 1.0);
            cents += p.vibratoCents * fadeIn * std::sin(kTwoPi * p.vibratoRate * t);
        }
        double semis = 0.0;
        if (p.pitchDropSemis != 0.0) {
            semis = p.pitchDropSemis * std::exp(-t / p.pitchDropTime);
        }
        const double freq = base * CentsToRatio(cents + 100.0 * semis);

        double left = 0.0;
        double right = 0.0;
        for (VoiceCopy& copy : voices) {
            const double f = freq * copy.ratio;
            double s = copy.first.Next(p.wave1, f) * (1.0 - p.mix2);
            if (p.mix2 > 0.0) {
                s += copy.second.Next(p.wave2, f * secondRatio) * p.mix2;
            }
            left += s * copy.gainLeft;
            right += s * copy.gainRight;
        }
        left *= voiceNorm;
        right *= voiceNorm;
        // Sub and noise are added after the copies are normalised and go equally to both sides,
        // whatever the note's pan.
        if (p.subLevel > 0.0) {
            const double s = sub.Next(Wave::Sine, freq * 0.5) * p.subLevel;
            left += s;
            right += s;
        }
        if (p.noiseLevel > 0.0) {
            const double s = noise.Bipolar() * p.noiseLevel;
            left += s;
            right += s;
        }
        left = filterLeft.Low(left);
        right = filterRight.Low(right);
        const double amp = p.amp.Level(t, gate) * level;
        // Clipping comes before the envelope, so the distortion does not thin out as the note
        // fades.
        out.left[static_cast<size_t>(i)] = static_cast<float>(SoftClip(left, p.drive) * amp);
        out.right[static_cast<size_t>(i)] = static_cast<float>(SoftClip(right, p.drive) * amp);
    }
    return out;
}

StereoBuffer RenderFmKeys(const Patch& p, const NoteEvent& note, Rng& rng) {
    const double gate = std::max(note.duration, 0.01);
    const int64_t frames = SecondsToFrames(p.amp.Length(gate)) + 1;
    StereoBuffer out(frames);
    const double freq = MidiToHz(note.midi);
    const double index = p.fmIndex * (0.35 + 0.65 * note.velocity);
    const double level = p.gain * (0.25 + 0.75 * note.velocity);
    const double tremoloPhase = rng.Uniform();
    double panLeft = 1.0;
    double panRight = 1.0;
    PanGains(note.pan, panLeft, panRight);

    Svf filterLeft;
    Svf filterRight;
    filterLeft.SetParams(p.cutoff * std::pow(freq / 261.63, p.keyTrack), p.q);
    filterRight.SetParams(p.cutoff * std::pow(freq / 261.63, p.keyTrack), p.q);
    double carrier = 0.0;
    double modulator = 0.0;
    double tine = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double cents = 0.0;
        if (p.vibratoCents > 0.0) {
            cents = p.vibratoCents * std::sin(kTwoPi * p.vibratoRate * t);
        }
        const double f = freq * CentsToRatio(cents);
        // The modulation falls from the full index towards a fifth of it, so the attack is
        // brighter than the tail.
        const double depth = index * (0.2 + 0.8 * std::exp(-t / p.fmDecay));
        double s = std::sin(kTwoPi * carrier + depth * std::sin(kTwoPi * modulator));
        s += p.tineLevel * note.velocity * std::exp(-t / 0.12) * std::sin(kTwoPi * tine);
        // Phases count in cycles. Dropping the whole cycles leaves the sines unchanged and keeps
        // the numbers small and precise.
        carrier += f / kSampleRate;
        modulator += f * p.fmRatio / kSampleRate;
        tine += f * 4.0 / kSampleRate;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
        tine -= std::floor(tine);

        const double tremolo =
            p.tremoloDepth * std::sin(kTwoPi * (p.tremoloRate * t + tremoloPhase));
        const double amp = p.amp.Level(t, gate) * level;
        // The tremolo has opposite signs on the two sides, so the sound swings between them while
        // it pulses.
        const double left = filterLeft.Low(s) * amp * panLeft * (1.0 + tremolo);
        const double right = filterRight.Low(s) * amp * panRight * (1.0 - tremolo);
        out.left[static_cast<size_t>(i)] = static_cast<float>(SoftClip(left, p.drive));
        out.right[static_cast<size_t>(i)] = static_cast<float>(SoftClip(right, p.drive));
    }
    return out;
}

}  // namespace

StereoBuffer RenderNote(const Patch& patch, const NoteEvent& note, Rng& rng) {
    if (patch.kind == VoiceKind::FmKeys) {
        return RenderFmKeys(patch, note, rng);
    }
    return RenderSubtractive(patch, note, rng);
}

}  // namespace orbitune::songgen
