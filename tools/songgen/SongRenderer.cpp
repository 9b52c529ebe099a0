/*
 * Turns a composed score into a finished stereo mix. Each melodic part is rendered to its own
 * track, set to the loudness its style asks for, ducked under the kick if wanted, then added to
 * the master and to the shared reverb and delay sends. Drums and transitions join the same master
 * and reverb send. The echoes feed the reverb, so the delay return has to be rendered before the
 * room. Mastering comes last because its gain is measured from the complete mix.
 */
#include "SongRenderer.h"

#include "Drums.h"
#include "Effects.h"
#include "Svf.h"

#include <algorithm>
#include <cmath>

namespace orbitune::songgen {

namespace {

// Only the ratios between these gains count: SetLevel later scales the whole kit to the style's
// loudness, so doubling every value would change nothing.
double DrumGain(DrumHit hit) {
    switch (hit) {
        case DrumHit::Kick:
            return 1.0;
        case DrumHit::Snare:
            return 0.62;
        case DrumHit::Clap:
            return 0.55;
        case DrumHit::HatClosed:
            return 0.22;
        case DrumHit::HatOpen:
            return 0.2;
        case DrumHit::Crash:
            return 0.26;
        case DrumHit::Rim:
            return 0.35;
        case DrumHit::Shaker:
            return 0.2;
        case DrumHit::Ride:
            return 0.18;
        default:
            return 0.5;
    }
}

bool IsBackbeat(DrumHit hit) {
    return hit == DrumHit::Snare || hit == DrumHit::Clap || hit == DrumHit::Rim;
}

// Gain that dips under every kick and recovers within a beat: the pumping of dance mixes.
std::vector<float> SidechainCurve(const Score& score, int64_t frames, double depth) {
    std::vector<float> gain(static_cast<size_t>(frames), 1.0f);
    if (depth <= 0.0) {
        return gain;
    }
    // Time constant of the recovery: 0.11 s at 120 bpm. The dip is followed for six of them, where
    // exp(-6) leaves about 0.25 % of it.
    const double recovery = 0.22 * score.BeatSeconds();
    for (const DrumEvent& e : score.drums) {
        if (e.hit != DrumHit::Kick) {
            continue;
        }
        const int64_t start = SecondsToFrames(e.time);
        const int64_t end = std::min(frames, start + SecondsToFrames(recovery * 6.0));
        for (int64_t i = std::max<int64_t>(start, 0); i < end; ++i) {
            const double since = static_cast<double>(i - start) / kSampleRate;
            // The gain slides down over 4 ms rather than jumping, which would click. With depth
            // 0.5 and velocity 1 it reaches 0.5 at 4 ms and is back at about 0.82 one time
            // constant later.
            const double shape =
                since < 0.004 ? since / 0.004 : std::exp(-(since - 0.004) / recovery);
            const auto g = static_cast<float>(1.0 - depth * e.velocity * shape);
            // Where the dips of two close kicks overlap, the deeper one wins; multiplying them
            // would duck further than depth allows.
            gain[static_cast<size_t>(i)] = std::min(gain[static_cast<size_t>(i)], g);
        }
    }
    return gain;
}

void ApplyCurve(StereoBuffer& buffer, const std::vector<float>& curve) {
    for (size_t i = 0; i < buffer.left.size() && i < curve.size(); ++i) {
        buffer.left[i] *= curve[i];
        buffer.right[i] *= curve[i];
    }
}

void Send(StereoBuffer& to, const StereoBuffer& from, double amount) {
    if (amount > 0.0) {
        to.AddStereo(0, from, amount);
    }
}

const PartSound& SoundOf(const SongStyle& style, PartId part) {
    switch (part) {
        case PartId::Lead:
            return style.lead;
        case PartId::Bass:
            return style.bassSound;
        case PartId::Chords:
            return style.chordSound;
        case PartId::Pad:
            return style.pad;
        case PartId::Arp:
            return style.arpSound;
    }
    // Reached only by a value outside the enum, since the switch covers all five parts.
    return style.lead;
}

// Noise through a rising band-pass, with separate filters and draws for left and right so that it
// sounds wide.
void RenderRiser(StereoBuffer& out, const FxEvent& e, Rng& rng) {
    const int64_t start = SecondsToFrames(e.time);
    const int64_t count = SecondsToFrames(e.duration);
    Svf left;
    Svf right;
    for (int64_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count);
        // The cutoff moves once per 16 samples to spare the filter recalculation. It rises by
        // equal ratios, so halfway it is at about 1775 Hz, the geometric mean of 350 and 9000.
        if (i % 16 == 0) {
            const double cutoff = 350.0 * std::pow(9000.0 / 350.0, x);
            left.SetParams(cutoff, 2.5);
            right.SetParams(cutoff, 2.5);
        }
        // Swells with the square of the position, then drops off steeply in the last 1.6 % so that
        // the end does not click.
        const double level = 0.12 * x * x * std::min(1.0, (1.0 - x) * 60.0 + 0.02);
        const int64_t at = start + i;
        if (at >= 0 && at < out.Frames()) {
            out.left[static_cast<size_t>(at)] +=
                static_cast<float>(left.Band(rng.Bipolar()) * level);
            out.right[static_cast<size_t>(at)] +=
                static_cast<float>(right.Band(rng.Bipolar()) * level);
        }
    }
}

void RenderImpact(StereoBuffer& out, const FxEvent& e) {
    const int64_t start = SecondsToFrames(e.time);
    const int64_t count = SecondsToFrames(e.duration);
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch falls from 68 Hz toward 38 Hz. Adding up the phase sample by sample keeps the
        // sine continuous while its frequency changes.
        phase += (38.0 + 30.0 * std::exp(-t / 0.12)) / kSampleRate;
        // Three factors: a 3 ms attack, a decay with a 0.35 s time constant, and a ramp that
        // reaches zero at the event's end over its last 50 ms.
        const double env =
            std::min(1.0, t / 0.003) * std::exp(-t / 0.35) * std::min(1.0, (e.duration - t) / 0.05);
        const double s = std::sin(kTwoPi * phase) * env * 0.35;
        const int64_t at = start + i;
        if (at >= 0 && at < out.Frames()) {
            out.left[static_cast<size_t>(at)] += static_cast<float>(s);
            out.right[static_cast<size_t>(at)] += static_cast<float>(s);
        }
    }
}

// Crackle and hiss of an old record, quiet enough to sit under the music.
void AddVinyl(StereoBuffer& out, Rng& rng, double musicEnd) {
    Svf hissL;
    Svf hissR;
    hissL.SetParams(5000.0, 0.5);
    hissR.SetParams(5000.0, 0.5);
    Svf pop;
    pop.SetParams(2500.0, 0.7);
    // Runs one second past the music, or to the end of the buffer if that comes first; the fade
    // below covers the last second of this span.
    const int64_t frames = std::min(out.Frames(), SecondsToFrames(musicEnd + 1.0));
    double crackle = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        const auto u = static_cast<size_t>(i);
        // A chance of 7 in kSampleRate per sample gives seven pops a second on average, at
        // irregular distances.
        if (rng.Chance(7.0 / kSampleRate)) {
            crackle = rng.Range(0.01, 0.045) * (rng.Chance(0.5) ? 1.0 : -1.0);
        }
        const double click = pop.High(crackle);
        // Each pop shrinks to 0.6 of itself per sample, so after ten samples about 0.6 % is left.
        crackle *= 0.6;
        const double fade = std::min(1.0, static_cast<double>(frames - i) / kSampleRate);
        out.left[u] += static_cast<float>((hissL.Low(rng.Bipolar()) * 0.0035 + click) * fade);
        out.right[u] +=
            static_cast<float>((hissR.Low(rng.Bipolar()) * 0.0035 + click * 0.8) * fade);
    }
}

double RmsDb(const StereoBuffer& b) {
    return GainToDb(b.Rms());
}

// Mean square of 50 ms blocks of the sum of some buses.
std::vector<double> BlockPower(const std::vector<const StereoBuffer*>& buses) {
    constexpr int64_t kBlock = 2205;
    // Needs at least one bus, and the others must be no shorter than the first, whose length
    // bounds the loop.
    const int64_t frames = buses.front()->Frames();
    std::vector<double> power;
    for (int64_t start = 0; start < frames; start += kBlock) {
        const int64_t end = std::min(frames, start + kBlock);
        double sum = 0.0;
        for (int64_t i = start; i < end; ++i) {
            // The buses are added before squaring, so sounds that reinforce or cancel each other
            // across buses are measured as they will be heard.
            double l = 0.0;
            double r = 0.0;
            for (const StereoBuffer* b : buses) {
                l += b->left[static_cast<size_t>(i)];
                r += b->right[static_cast<size_t>(i)];
            }
            sum += l * l + r * r;
        }
        // The last block may be shorter and is divided by its own length, so a partial block is
        // not read as quieter.
        power.push_back(sum / (2.0 * static_cast<double>(end - start)));
    }
    return power;
}

// Loudness of a part while it plays: the RMS of the blocks within 40 dB of its loudest.
double ActiveRmsDb(const std::vector<const StereoBuffer*>& buses) {
    const std::vector<double> power = BlockPower(buses);
    const double loudest = power.empty() ? 0.0 : *std::max_element(power.begin(), power.end());
    if (loudest <= 0.0) {
        // Stands for silence; SetLevel treats anything at or below -200 as nothing to scale.
        return -240.0;
    }
    double sum = 0.0;
    int count = 0;
    for (double p : power) {
        if (p > loudest * 1e-4) {
            sum += p;
            ++count;
        }
    }
    // The loudest block passes its own threshold, so count is at least 1 here.
    return 10.0 * std::log10(sum / count);
}

// Scales the buses together so that, while they play, their sum sits at `levelDb`.
void SetLevel(const std::vector<StereoBuffer*>& buses, double levelDb) {
    std::vector<const StereoBuffer*> view(buses.begin(), buses.end());
    const double current = ActiveRmsDb(view);
    // Without this a silent part would get an enormous gain: from -240 to -18 dB is 222 dB.
    if (current <= -200.0) {
        return;
    }
    // One common gain keeps the balance between the buses. A sum at -24 dB with a target of -18 is
    // raised by 6 dB, about twice the amplitude.
    for (StereoBuffer* b : buses) {
        b->Scale(DbToGain(levelDb - current));
    }
}

}  // namespace

StereoBuffer RenderSong(const SongStyle& style, const Score& score, RenderReport& report,
                        double peakDb) {
    const int64_t frames = SecondsToFrames(score.length);
    StereoBuffer master(frames);
    StereoBuffer reverbSend(frames);
    StereoBuffer delaySend(frames);
    const std::vector<float> duck = SidechainCurve(score, frames, style.mix.sidechainDepth);

    // Melodic parts.
    for (size_t p = 0; p < kPartCount; ++p) {
        // Relies on PartId counting up from 0 without gaps, in step with kPartCount.
        const auto id = static_cast<PartId>(p);
        const PartSound& sound = SoundOf(style, id);
        StereoBuffer track(frames);
        // Each part has its own generator, so changing the notes of one leaves the random draws of
        // the others as they were.
        Rng rng(style.seed * 31 + p);
        // Taken by value because the pan is adjusted: a note at 0.8 in a part at 0.4 is clamped to
        // 1.0, and the score stays untouched.
        for (NoteEvent note : score.Part(id)) {
            note.pan = std::clamp(note.pan + sound.pan, -1.0, 1.0);
            const StereoBuffer rendered = RenderNote(sound.patch, note, rng);
            track.AddStereo(SecondsToFrames(note.time), rendered, 1.0);
        }
        // The level is set before ducking, so the dips lower the part instead of being made up
        // for. The reported level is measured after them and can therefore lie below levelDb.
        SetLevel({&track}, sound.levelDb);
        if (sound.sidechain) {
            ApplyCurve(track, duck);
        }
        report.partRmsDb[p] = ActiveRmsDb({&track});
        master.AddStereo(0, track, 1.0);
        // Sends are taken from the ducked track, so reverb and echoes are fed the same pumping.
        Send(reverbSend, track, sound.reverb);
        Send(delaySend, track, sound.delay);
    }

    // Drums: the backbeat gets its own, wetter bus.
    const DrumKit kit = BuildDrumKit(style.kit, style.seed * 7 + 3);
    StereoBuffer drums(frames);
    StereoBuffer backbeat(frames);
    for (const DrumEvent& e : score.drums) {
        const auto h = static_cast<size_t>(e.hit);
        StereoBuffer& bus = IsBackbeat(e.hit) ? backbeat : drums;
        bus.AddMono(SecondsToFrames(e.time), kit.samples[h], e.velocity * DrumGain(e.hit),
                    kit.pan[h]);
    }
    // Filtered before the level is set, so the loudness lost with the treble is restored by
    // SetLevel.
    if (style.mix.drumLowpassHz > 0.0) {
        LowPass(drums, style.mix.drumLowpassHz);
        LowPass(backbeat, style.mix.drumLowpassHz);
    }
    // Both buses are scaled as one, which keeps the snare in proportion to the kick; their
    // separate reverb sends come after.
    SetLevel({&drums, &backbeat}, style.mix.drumLevelDb);
    report.drumsRmsDb = ActiveRmsDb({&drums, &backbeat});
    master.AddStereo(0, drums, 1.0);
    master.AddStereo(0, backbeat, 1.0);
    Send(reverbSend, drums, style.mix.drumReverb);
    Send(reverbSend, backbeat, style.mix.snareReverb);

    // Transitions.
    Rng fxRng(style.seed * 13 + 5);
    StereoBuffer fx(frames);
    for (const FxEvent& e : score.fx) {
        if (e.kind == FxEvent::Kind::Riser) {
            RenderRiser(fx, e, fxRng);
        } else {
            RenderImpact(fx, e);
        }
    }
    // Transitions skip SetLevel: their loudness is fixed by the constants in the two render
    // functions.
    master.AddStereo(0, fx, 1.0);
    Send(reverbSend, fx, 0.5);

    // Returns.
    const StereoBuffer echoes = PingPongDelay(delaySend, style.mix.delayBeats * score.BeatSeconds(),
                                              style.mix.delayFeedback, 3500.0);
    master.AddStereo(0, echoes, style.mix.delayReturn);
    // Has to happen before the reverb is rendered, or the echoes would stay dry.
    Send(reverbSend, echoes, 0.3 * style.mix.delayReturn);
    const StereoBuffer room = Reverb(reverbSend, style.mix.reverb);
    master.AddStereo(0, room, style.mix.reverbReturn);

    // Added after the returns, so the crackle gets no reverb, but before mastering, so its final
    // loudness follows the master gain. It continues the risers' generator, so adding a riser
    // changes the crackle.
    if (style.mix.vinyl) {
        AddVinyl(master, fxRng, score.musicEnd);
    }

    // Master: clean the low end, set the loudness, catch the peaks, leave a dB of headroom.
    HighPass(master, 28.0);
    // Loudness is measured up to the end of the last bar only; the fading tail would pull the
    // average down and make the gain too high. The high-pass goes first so that rumble is not
    // counted.
    const StereoBuffer body = master.Slice(0, SecondsToFrames(score.musicEnd));
    const double gain = DbToGain(style.mix.targetRmsDb - RmsDb(body));
    master.Scale(gain);
    report.masterGainDb = GainToDb(gain);
    const double ceiling = DbToGain(peakDb);
    const LimiterReport limited = Limit(master, ceiling);
    report.limiterMaxDb = limited.maxReductionDb;
    report.limiterShare = limited.reducedShare;
    // Normalising follows the limiter because limiting changes the peak that it measures.
    NormalisePeak(master, ceiling);
    FadeIn(master, SecondsToFrames(0.005));
    FadeOut(master, SecondsToFrames(1.2));

    // This covers the whole file with tail and fades, so it can differ from targetRmsDb, which was
    // aimed at the body before limiting.
    report.rmsDb = RmsDb(master);
    // A copy, because the filtering is only for measuring. Two passes make the cut below 6 kHz
    // steeper.
    StereoBuffer air = master;
    HighPass(air, 6000.0);
    HighPass(air, 6000.0);
    report.brightnessDb = RmsDb(air) - report.rmsDb;
    report.peakDb = GainToDb(master.Peak());
    double dc = 0.0;
    for (size_t i = 0; i < master.left.size(); ++i) {
        dc += master.left[i] + master.right[i];
    }
    // Averages over both channels, hence the 2; an empty buffer reports 0 instead of dividing by
    // zero.
    report.dcOffset =
        master.left.empty() ? 0.0 : dc / (2.0 * static_cast<double>(master.left.size()));
    return master;
}

}  // namespace orbitune::songgen
