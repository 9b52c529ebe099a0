/*
 * Looks for a short run of samples, the target, inside a longer one, the source, by sliding it
 * along and multiplying the two sample by sample. Search stops at the first offset whose mean
 * product passes the threshold, so its score grows with loudness. BestMatch tries every full
 * overlap and divides loudness out, so the two need different thresholds. FillSamplesFromClips
 * fills the sample lists that FindTargetOffset searches, so it has to run first when the samples
 * come from clips.
 */
#include "data/AudioIdentifier.h"

#include "platform/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// Copies the first channel alone, one value per frame, so offsets found in it count frames. A null
// clip gives an empty list, which both searches answer with a default result when it is the
// target.
std::vector<float> ChannelZero(const std::shared_ptr<AudioClip>& clip) {
    std::vector<float> out;
    if (!clip) {
        return out;
    }
    out.resize(static_cast<size_t>(clip->samples()));
    for (int64_t frame = 0; frame < clip->samples(); ++frame) {
        out[static_cast<size_t>(frame)] = clip->Sample(frame, 0);
    }
    return out;
}

}  // namespace

int64_t AudioIdentifier::FindTargetOffset() const {
    return Search(targetSamples, sourceSamples, threshold).offset;
}

AudioSearchResult AudioIdentifier::Search(std::span<const float> target,
                                          std::span<const float> source, float threshold,
                                          std::atomic<float>* progress,
                                          const std::atomic<bool>* cancel) {
    const auto n = static_cast<int64_t>(target.size());
    const auto m = static_cast<int64_t>(source.size());
    if (n == 0) {
        return {};
    }
    // Progress and the stop are looked at every so many offsets, not at each.
    constexpr int64_t CheckEvery = 256;
    for (int64_t offset = 0; offset < m - n; ++offset) {
        if (offset % CheckEvery == 0) {
            if (cancel && cancel->load()) {
                return {AudioSearchEnd::Cancelled, -1};
            }
            if (progress) {
                progress->store(static_cast<float>(offset) / static_cast<float>(m - n));
            }
        }
        double sum = 0.0;
        for (int64_t j = 0; j < n; ++j) {
            sum += static_cast<double>(target[static_cast<size_t>(j)]) *
                   source[static_cast<size_t>(offset + j)];
        }
        // The mean keeps the threshold independent of the target's length: four products of 0.25
        // sum to 1.0 and score 0.25.
        if (sum / static_cast<double>(n) > threshold) {
            return {AudioSearchEnd::Found, offset};
        }
    }
    if (progress) {
        progress->store(1.0f);
    }
    return {};
}

AudioSearchResult AudioIdentifier::BestMatch(std::span<const float> target,
                                             std::span<const float> source, float threshold,
                                             std::atomic<float>* progress,
                                             const std::atomic<bool>* cancel) {
    const auto n = static_cast<int64_t>(target.size());
    const auto m = static_cast<int64_t>(source.size());
    if (n == 0 || m < n) {
        return {};
    }
    double targetEnergy = 0.0;
    for (float t : target) {
        targetEnergy += static_cast<double>(t) * t;
    }
    double windowEnergy = 0.0;
    for (int64_t j = 0; j < n; ++j) {
        windowEnergy +=
            static_cast<double>(source[static_cast<size_t>(j)]) * source[static_cast<size_t>(j)];
    }
    constexpr int64_t CheckEvery = 256;
    // Scores lie between -1 and 1 apart from rounding, so starting at -2 lets the first offset
    // always replace this.
    AudioSearchResult best{AudioSearchEnd::NotFound, -1, -2.0};
    for (int64_t offset = 0; offset + n <= m; ++offset) {
        if (offset % CheckEvery == 0) {
            if (cancel && cancel->load()) {
                return {AudioSearchEnd::Cancelled, -1, 0.0};
            }
            if (progress) {
                // The added 1 keeps the divisor above zero when both runs are equally long.
                progress->store(static_cast<float>(offset) / static_cast<float>(m - n + 1));
            }
        }
        if (offset > 0) {
            // The window moves on by one sample: its energy follows.
            const double out = source[static_cast<size_t>(offset - 1)];
            const double in = source[static_cast<size_t>(offset + n - 1)];
            // Rounding in the running sum could take it just below zero, and the square root below
            // would then give NaN.
            windowEnergy = std::max(0.0, windowEnergy - out * out + in * in);
        }
        double sum = 0.0;
        for (int64_t j = 0; j < n; ++j) {
            sum += static_cast<double>(target[static_cast<size_t>(j)]) *
                   source[static_cast<size_t>(offset + j)];
        }
        const double energy = std::sqrt(targetEnergy * windowEnergy);
        // Target {1, 2} over window {2, 4} gives 10 / sqrt(5 * 20) = 1, a full match though the
        // window is twice as loud. Silence on either side scores 0 instead of dividing by zero.
        const double score = energy > 0.0 ? sum / energy : 0.0;
        // Being strict, this keeps the earliest of equal scores.
        if (score > best.score) {
            best.offset = offset;
            best.score = score;
        }
    }
    if (progress) {
        progress->store(1.0f);
    }
    // A best score at or under the threshold is NotFound, yet the result still carries its offset
    // and score.
    best.end = best.score > threshold ? AudioSearchEnd::Found : AudioSearchEnd::NotFound;
    return best;
}

void AudioIdentifier::FillSamplesFromClips() {
    targetSamples = ChannelZero(targetClip);
    sourceSamples = ChannelZero(sourceClip);
}

}  // namespace orbitune
