/*
 * Synthesises a set of one-shot drum sounds from a style and a seed, with no recorded audio. Each
 * voice function sizes a buffer by its decay, fills it sample by sample from oscillators and
 * filtered noise, then fades the end and scales the peak. BuildDrumKit runs the voices in turn and
 * stores each result with its pan under its DrumHit index. The voices share one random generator,
 * so the order of calls is part of the sound.
 */
#include "Drums.h"

#include "Dsp.h"
#include "Rng.h"
#include "Svf.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

namespace {

std::vector<float> MakeBuffer(double seconds) {
    return std::vector<float>(static_cast<size_t>(SecondsToFrames(seconds)), 0.0f);
}

// Short linear fade at the end so a one-shot never stops on a step.
void TaperEnd(std::vector<float>& s, double seconds = 0.004) {
    // Capping at the buffer size keeps the index below in range for very short sounds; an empty
    // buffer gives n = 0 and skips the loop, division included.
    const auto n = std::min(s.size(), static_cast<size_t>(SecondsToFrames(seconds)));
    for (size_t i = 0; i < n; ++i) {
        // Walks backwards from the last sample, which gets gain 0; the gain climbs to (n - 1) / n
        // at the start of the fade.
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
    }
}

// Scales so the loudest sample lands on peak. Voices call it after TaperEnd, as the fade could
// otherwise lower a peak already set.
void Normalise(std::vector<float>& s, double peak) {
    float max = 0.0f;
    for (float v : s) {
        max = std::max(max, std::abs(v));
    }
    // A silent or empty buffer has no peak to divide by and is left as it is.
    if (max > 0.0f) {
        for (float& v : s) {
            v = static_cast<float>(v * peak / max);
        }
    }
}

std::vector<float> Kick(const DrumKitStyle& k, Rng& rng) {
    // Five decay times bring the envelope to about exp(-5) = 0.007. Decays above 0.24 s hit the
    // 1.2 s cap, so they end louder and lean on TaperEnd.
    auto s = MakeBuffer(std::min(k.kickDecay * 5.0, 1.2));
    double phase = 0.0;
    Svf clickFilter;
    clickFilter.SetParams(3000.0, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch falls exponentially: from 150 Hz towards 50 Hz it is at about 87 Hz after one
        // kickPitchDecay.
        const double f =
            k.kickEndHz + (k.kickStartHz - k.kickEndHz) * std::exp(-t / k.kickPitchDecay);
        // Phase is summed step by step because the frequency changes with each sample; computing
        // it as f * t would bend the sweep.
        phase += f / kSampleRate;
        double body =
            k.chip ? (std::fmod(phase, 1.0) < 0.5 ? 0.8 : -0.8) : std::sin(kTwoPi * phase);
        // Hold the body briefly, then let it fall: punch without a boomy tail.
        const double env = t < 0.012 ? 1.0 : std::exp(-(t - 0.012) / k.kickDecay);
        body = SoftClip(body * env, k.kickDrive);
        const double click = clickFilter.High(rng.Bipolar()) * std::exp(-t / 0.004) * k.kickClick;
        s[i] = static_cast<float>(body + click);
    }
    // Runs over body and click together, taking the edge off the square wave before the peak is
    // measured.
    if (k.chip) {
        Svf smooth;
        smooth.SetParams(5000.0, 0.7);
        for (float& v : s) {
            v = static_cast<float>(smooth.Low(v));
        }
    }
    TaperEnd(s);
    Normalise(s, 0.95);
    return s;
}

std::vector<float> Snare(const DrumKitStyle& k, Rng& rng) {
    // Only the noise decay sets the length, so a short one also cuts off the tone.
    auto s = MakeBuffer(k.snareNoiseDecay * 5.0);
    Svf band;
    band.SetParams(k.snareNoiseCutoff, 0.8);
    Svf high;
    high.SetParams(900.0, 0.7);
    double p1 = 0.0;
    double p2 = 0.0;
    float held = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = k.snareToneHz * (1.0 + 0.5 * std::exp(-t / 0.01));
        p1 += f / kSampleRate;
        p2 += f * 1.62 / kSampleRate;
        const double tone = (std::sin(kTwoPi * p1) * std::exp(-t / 0.045) +
                             0.5 * std::sin(kTwoPi * p2) * std::exp(-t / 0.03)) *
                            k.snareTone;
        // Drawn for each sample even when chip holds the old value, so the flag does not shift the
        // random sequence for later drums.
        float white = rng.Bipolar();
        if (k.chip) {
            // Holding a value for six samples gives coarser, lower-rate noise.
            if (i % 6 == 0) {
                held = white;
            }
            white = held;
        }
        const auto shaped = band.Process(high.High(white));
        const double noise =
            (shaped.band * 1.2 + shaped.low * 0.6) * std::exp(-t / k.snareNoiseDecay);
        s[i] = static_cast<float>(tone + noise);
    }
    TaperEnd(s);
    Normalise(s, 0.9);
    return s;
}

std::vector<float> Clap(const DrumKitStyle& k, Rng& rng) {
    // The tail starts at 0.026 s, so the extra 0.03 s leaves it five full decay times plus the 4
    // ms fade.
    auto s = MakeBuffer(k.clapDecay * 5.0 + 0.03);
    Svf band;
    band.SetParams(1300.0, 1.4);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env = 0.0;
        // Three quick bursts 9 ms apart; each has dropped to about 8% of its start when the next
        // begins, so they are heard separately before the longer tail.
        for (double burst : {0.0, 0.009, 0.018}) {
            if (t >= burst) {
                env += std::exp(-(t - burst) / 0.0035) * 0.8;
            }
        }
        if (t >= 0.026) {
            env += std::exp(-(t - 0.026) / k.clapDecay);
        }
        s[i] = static_cast<float>(band.Band(rng.Bipolar()) * env);
    }
    TaperEnd(s);
    Normalise(s, 0.85);
    return s;
}

// Six detuned square waves: the classic metallic source of synthesised cymbals.
double Metal(double t, double scale) {
    static constexpr double kRatios[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double sum = 0.0;
    for (double r : kRatios) {
        sum += std::fmod(t * r * scale, 1.0) < 0.5 ? 1.0 : -1.0;
    }
    return sum / 6.0;
}

std::vector<float> Cymbal(const DrumKitStyle& k, Rng& rng, double decay, double cutoff,
                          double metal, double scale) {
    auto s = MakeBuffer(decay * 4.5 + 0.01);
    Svf high;
    high.SetParams(cutoff, 0.9);
    Svf soften;
    soften.SetParams(k.chip ? 9000.0 : 14000.0, 0.7);
    float held = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        float white = rng.Bipolar();
        if (k.chip) {
            if (i % 3 == 0) {
                held = white;
            }
            white = held;
        }
        // metal crossfades the two sources: 0.55 means 55% square waves and 45% noise.
        const double source = metal * Metal(t, scale) + (1.0 - metal) * white;
        // The 0.8 ms ramp starts the sound from zero; Metal returns 1 at t = 0, which would
        // otherwise be a step.
        const double env = std::min(1.0, t / 0.0008) * std::exp(-t / decay);
        s[i] = static_cast<float>(soften.Low(high.High(source)) * env);
    }
    TaperEnd(s);
    Normalise(s, 0.8);
    return s;
}

std::vector<float> Rim(Rng& rng) {
    auto s = MakeBuffer(0.08);
    Svf band;
    band.SetParams(2500.0, 2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double body = std::sin(kTwoPi * 1650.0 * t) * std::exp(-t / 0.012) +
                            0.6 * std::sin(kTwoPi * 820.0 * t) * std::exp(-t / 0.018);
        s[i] = static_cast<float>(body + band.Band(rng.Bipolar()) * std::exp(-t / 0.004));
    }
    TaperEnd(s);
    Normalise(s, 0.8);
    return s;
}

std::vector<float> Shaker(Rng& rng) {
    auto s = MakeBuffer(0.12);
    Svf band;
    band.SetParams(6500.0, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The 8 ms rise outruns the decay, so the envelope peaks at about 0.77 and gives a softer
        // onset than the cymbals.
        const double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.03);
        s[i] = static_cast<float>(band.Band(rng.Bipolar()) * env);
    }
    TaperEnd(s);
    Normalise(s, 0.7);
    return s;
}

}  // namespace

DrumKit BuildDrumKit(const DrumKitStyle& style, uint64_t seed) {
    // One generator feeds the voices in sequence: the same style and seed repeat the same kit,
    // while reordering the calls or changing a buffer length alters the noise of the drums after
    // it.
    Rng rng(seed);
    DrumKit kit;
    auto put = [&kit](DrumHit hit, std::vector<float> sample, double pan) {
        kit.samples[static_cast<size_t>(hit)] = std::move(sample);
        kit.pan[static_cast<size_t>(hit)] = pan;
    };
    put(DrumHit::Kick, Kick(style, rng), 0.0);
    put(DrumHit::Snare, Snare(style, rng), 0.0);
    put(DrumHit::Clap, Clap(style, rng), 0.05);
    put(DrumHit::HatClosed, Cymbal(style, rng, style.hatDecay, style.hatCutoff, 0.55, 1.0), 0.3);
    // Differs from the closed hat only in decay, so both sound like one instrument at one pan
    // position.
    put(DrumHit::HatOpen, Cymbal(style, rng, style.openHatDecay, style.hatCutoff, 0.55, 1.0), 0.3);
    put(DrumHit::Crash, Cymbal(style, rng, style.crashDecay, 4500.0, 0.35, 1.4), -0.35);
    put(DrumHit::Rim, Rim(rng), -0.2);
    put(DrumHit::Shaker, Shaker(rng), -0.4);
    put(DrumHit::Ride, Cymbal(style, rng, 0.5, 6000.0, 0.75, 1.9), 0.4);
    return kit;
}

}  // namespace orbitune::songgen
