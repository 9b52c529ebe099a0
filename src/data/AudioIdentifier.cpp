/*
 * Slides the target samples along the source samples and reports the first position where the two
 * agree strongly enough. FillSamplesFromClips must run first, or the arrays be filled by hand,
 * since an empty target gives -1.
 */
#include "data/AudioIdentifier.h"

#include "platform/AudioClip.h"

namespace orbitune {

namespace {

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
    const auto n = static_cast<int64_t>(targetSamples.size());
    const auto m = static_cast<int64_t>(sourceSamples.size());
    if (n == 0) {
        return -1;
    }
    // Both lengths are signed, so a source shorter than the target makes the bound negative and
    // the loop does not run.
    for (int64_t offset = 0; offset < m - n; ++offset) {
        double sum = 0.0;
        for (int64_t j = 0; j < n; ++j) {
            sum += static_cast<double>(targetSamples[static_cast<size_t>(j)]) *
                   sourceSamples[static_cast<size_t>(offset + j)];
        }
        // The mean is not normalised by loudness, so a suitable threshold depends on how loud both
        // clips are.
        if (sum / static_cast<double>(n) > threshold) {
            return offset;
        }
    }
    return -1;
}

void AudioIdentifier::FillSamplesFromClips() {
    targetSamples = ChannelZero(targetClip);
    sourceSamples = ChannelZero(sourceClip);
}

}  // namespace orbitune
