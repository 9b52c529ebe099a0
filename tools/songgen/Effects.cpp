/*
 * Turns dry stereo buffers into reverb and echo signals, and filters, limits, normalises and fades
 * buffers in place. Reverb and PingPongDelay leave their input alone and return a wet buffer of
 * the same length, so a tail that should ring out needs silence at the end of the send. The other
 * functions change the buffer they are given. Filter and delay state lives inside one call and
 * starts empty, so a signal split over several calls would not join up seamlessly.
 */
#include "Effects.h"

#include "Dsp.h"
#include "Svf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace orbitune::songgen {

namespace {

// Feedback delay with a one-pole low-pass in its loop, so each pass loses more treble. The length
// must be above zero, because the index wraps by modulo of the buffer size.
class Comb {
  public:
    explicit Comb(size_t length) : _buffer(length, 0.0f) {}
    float Process(float input, float feedback, float damp) {
        // The old sample is read before its slot is overwritten, which makes the delay exactly the
        // buffer length.
        const float out = _buffer[_index];
        _filter = out * (1.0f - damp) + _filter * damp;
        _buffer[_index] = input + _filter * feedback;
        _index = (_index + 1) % _buffer.size();
        return out;
    }

  private:
    std::vector<float> _buffer;
    size_t _index = 0;
    float _filter = 0.0f;
};

// Smears the summed comb echoes into a denser tail. It has the same read-before-write ring buffer
// as Comb, with a fixed feedback of 0.5.
class Allpass {
  public:
    explicit Allpass(size_t length) : _buffer(length, 0.0f) {}
    float Process(float input) {
        const float delayed = _buffer[_index];
        const float out = delayed - input;
        _buffer[_index] = input + delayed * 0.5f;
        _index = (_index + 1) % _buffer.size();
        return out;
    }

  private:
    std::vector<float> _buffer;
    size_t _index = 0;
};

// Delay lengths in frames: 1116 frames at 44100 Hz is about 25 ms. They all differ so that the
// echoes of the parallel combs do not pile up on one period.
constexpr std::array<size_t, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllpassLengths = {556, 441, 341, 225};
// Extra frames for every right-hand delay, so that the same mono input gives two different tails.
constexpr size_t kStereoSpread = 23;

}  // namespace

StereoBuffer Reverb(const StereoBuffer& send, const ReverbSettings& s) {
    const int64_t frames = send.Frames();
    StereoBuffer wet(frames);
    std::vector<Comb> combsL;
    std::vector<Comb> combsR;
    std::vector<Allpass> passL;
    std::vector<Allpass> passR;
    for (size_t n : kCombLengths) {
        combsL.emplace_back(n);
        combsR.emplace_back(n + kStereoSpread);
    }
    for (size_t n : kAllpassLengths) {
        passL.emplace_back(n);
        passR.emplace_back(n + kStereoSpread);
    }
    // A roomSize of 0..1 maps to 0.7..0.98, and the default 0.8 gives 0.924. The loop gain has to
    // stay below 1 or the combs would never die away.
    const auto feedback = static_cast<float>(0.7 + 0.28 * s.roomSize);
    const auto damp = static_cast<float>(0.4 * s.damping);
    const int64_t pre = SecondsToFrames(s.preDelay);
    // Width 1 gives wet1 = 1 and wet2 = 0, keeping the sides apart; width 0 gives 0.5 for both,
    // which is mono.
    const double wet1 = s.width / 2.0 + 0.5;
    const double wet2 = (1.0 - s.width) / 2.0;
    Svf toneL;
    Svf toneR;
    toneL.SetParams(180.0, 0.7);  // keep the tail out of the bass
    toneR.SetParams(180.0, 0.7);
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t from = i - pre;
        float input = 0.0f;
        if (from >= 0) {
            // Eight combs with long feedback add up, so the input is scaled down well before it
            // reaches them.
            input = (send.left[static_cast<size_t>(from)] + send.right[static_cast<size_t>(from)]) *
                    0.015f;
        }
        float outL = 0.0f;
        float outR = 0.0f;
        // The combs run in parallel and are summed; the allpasses below run in series on that sum.
        for (size_t c = 0; c < combsL.size(); ++c) {
            outL += combsL[c].Process(input, feedback, damp);
            outR += combsR[c].Process(input, feedback, damp);
        }
        for (size_t a = 0; a < passL.size(); ++a) {
            outL = passL[a].Process(outL);
            outR = passR[a].Process(outR);
        }
        const double l = toneL.High(outL);
        const double r = toneR.High(outR);
        wet.left[static_cast<size_t>(i)] = static_cast<float>(l * wet1 + r * wet2);
        wet.right[static_cast<size_t>(i)] = static_cast<float>(r * wet1 + l * wet2);
    }
    return wet;
}

StereoBuffer PingPongDelay(const StereoBuffer& send, double delaySeconds, double feedback,
                           double toneHz) {
    const int64_t frames = send.Frames();
    StereoBuffer wet(frames);
    // At least one frame, since a zero length would leave nothing to index and a modulo by zero.
    const auto length = static_cast<size_t>(std::max<int64_t>(SecondsToFrames(delaySeconds), 1));
    std::vector<float> lineL(length, 0.0f);
    std::vector<float> lineR(length, 0.0f);
    Svf toneL;
    Svf toneR;
    toneL.SetParams(toneHz, 0.6);
    toneR.SetParams(toneHz, 0.6);
    Svf lowCutL;
    Svf lowCutR;
    lowCutL.SetParams(250.0, 0.6);
    lowCutR.SetParams(250.0, 0.6);
    size_t at = 0;
    for (int64_t i = 0; i < frames; ++i) {
        // Both outputs are read before either line is written, because each line is fed from the
        // other's output. With a 0.25 s delay, a click returns on the left after 11025 frames, on
        // the right after 22050 scaled by feedback, then on the left again scaled by feedback
        // squared.
        const float outL = lineL[at];
        const float outR = lineR[at];
        const double mono =
            0.5 * (send.left[static_cast<size_t>(i)] + send.right[static_cast<size_t>(i)]);
        // The dry input enters on the left; each repeat crosses to the other side.
        lineL[at] = static_cast<float>(toneL.Low(lowCutL.High(mono + outR * feedback)));
        lineR[at] = static_cast<float>(toneR.Low(lowCutR.High(outL * feedback)));
        wet.left[static_cast<size_t>(i)] = outL;
        wet.right[static_cast<size_t>(i)] = outR;
        at = (at + 1) % length;
    }
    return wet;
}

// The loop runs over the left channel's size, so both channels must be equally long.
void HighPass(StereoBuffer& buffer, double cutoffHz) {
    Svf l;
    Svf r;
    l.SetParams(cutoffHz, 0.707);
    r.SetParams(cutoffHz, 0.707);
    for (size_t i = 0; i < buffer.left.size(); ++i) {
        buffer.left[i] = static_cast<float>(l.High(buffer.left[i]));
        buffer.right[i] = static_cast<float>(r.High(buffer.right[i]));
    }
}

void LowPass(StereoBuffer& buffer, double cutoffHz) {
    Svf l;
    Svf r;
    l.SetParams(cutoffHz, 0.707);
    r.SetParams(cutoffHz, 0.707);
    for (size_t i = 0; i < buffer.left.size(); ++i) {
        buffer.left[i] = static_cast<float>(l.Low(buffer.left[i]));
        buffer.right[i] = static_cast<float>(r.Low(buffer.right[i]));
    }
}

LimiterReport Limit(StereoBuffer& buffer, double ceiling, double lookaheadSeconds,
                    double releaseSeconds) {
    const int64_t frames = buffer.Frames();
    const int64_t look = std::max<int64_t>(SecondsToFrames(lookaheadSeconds), 1);
    std::vector<float> needed(static_cast<size_t>(frames), 1.0f);
    for (int64_t i = 0; i < frames; ++i) {
        const auto u = static_cast<size_t>(i);
        const float peak = std::max(std::abs(buffer.left[u]), std::abs(buffer.right[u]));
        // A peak of 1.8 under a ceiling of 0.9 needs a gain of 0.5; frames under the ceiling need
        // none.
        needed[u] = peak > ceiling ? static_cast<float>(ceiling / peak) : 1.0f;
    }
    // Smallest gain needed anywhere in the next `look` frames (monotonic deque).
    std::vector<float> target(static_cast<size_t>(frames), 1.0f);
    // Holds frame indices whose needed gains rise from front to back, so the front is the minimum.
    // Walking backwards from the end lets each frame see the peaks that follow it.
    std::deque<int64_t> window;
    for (int64_t i = frames - 1; i >= 0; --i) {
        while (!window.empty() &&
               needed[static_cast<size_t>(window.back())] >= needed[static_cast<size_t>(i)]) {
            window.pop_back();
        }
        window.push_back(i);
        while (window.front() > i + look) {
            window.pop_front();
        }
        target[static_cast<size_t>(i)] = needed[static_cast<size_t>(window.front())];
    }
    // A box average over the window of minima never exceeds the gain any frame needs, and it
    // turns each step into a ramp as long as the look-ahead.
    const double release = 1.0 - std::exp(-1.0 / (releaseSeconds * kSampleRate));
    double sum = static_cast<double>(look);  // the window starts filled with unit gains
    double gain = 1.0;
    LimiterReport report;
    int64_t reduced = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const auto u = static_cast<size_t>(i);
        sum += target[u];
        sum -= i >= look ? target[static_cast<size_t>(i - look)] : 1.0;
        const double smooth = std::min(1.0, sum / static_cast<double>(look));
        // The gain drops at once with the smoothed curve, but climbs back only at the release
        // rate.
        gain = smooth < gain ? smooth : gain + (smooth - gain) * release;
        // Near the start the average still contains unit gains. With look = 132 and a first frame
        // needing 0.5, smooth would be about 0.996, so this clamp is what holds the ceiling there.
        gain = std::min(gain, static_cast<double>(needed[u]));
        buffer.left[u] = static_cast<float>(buffer.left[u] * gain);
        buffer.right[u] = static_cast<float>(buffer.right[u] * gain);
        const double db = -GainToDb(gain);
        report.maxReductionDb = std::max(report.maxReductionDb, db);
        if (db > 1.0) {
            ++reduced;
        }
    }
    report.reducedShare = frames > 0 ? static_cast<double>(reduced) / frames : 0.0;
    return report;
}

void NormalisePeak(StereoBuffer& buffer, double peak) {
    const float current = buffer.Peak();
    // Silence stays as it is, which also avoids a division by zero.
    if (current > 0.0f) {
        buffer.Scale(peak / current);
    }
}

// Squared ramp from zero: four frames get 0, 0.0625, 0.25 and 0.5625. A length beyond the buffer
// is cut to it, and zero or less does nothing.
void FadeIn(StereoBuffer& buffer, int64_t frames) {
    const int64_t n = std::min(frames, buffer.Frames());
    for (int64_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        const auto g = static_cast<float>(x * x);
        buffer.left[static_cast<size_t>(i)] *= g;
        buffer.right[static_cast<size_t>(i)] *= g;
    }
}

void FadeOut(StereoBuffer& buffer, int64_t frames) {
    const int64_t total = buffer.Frames();
    const int64_t n = std::min(frames, total);
    for (int64_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);
        const auto g = static_cast<float>(x * x);
        // Counts back from the end, so the very last frame is silent.
        const auto at = static_cast<size_t>(total - 1 - i);
        buffer.left[at] *= g;
        buffer.right[at] *= g;
    }
}

}  // namespace orbitune::songgen
