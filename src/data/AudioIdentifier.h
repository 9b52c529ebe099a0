#pragma once

#include "platform/Component.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace orbitune {

class AudioClip;

enum class AudioSearchEnd { Found, NotFound, Cancelled };

struct AudioSearchResult {
    AudioSearchEnd end = AudioSearchEnd::NotFound;
    int64_t offset = -1;  // into the source, when found
    double score = 0.0;   // BestMatch: the normalised correlation there, -1 to 1
};

// Looks for one clip inside another by plain correlation. The sample arrays are filled by
// whoever uses it (FillSamplesFromClips reads channel 0 of the two clips).
class AudioIdentifier : public Component {
  public:
    std::shared_ptr<AudioClip> targetClip;  // scene-set
    std::shared_ptr<AudioClip> sourceClip;  // scene-set
    float threshold = 0.5f;
    std::vector<float> targetSamples;
    std::vector<float> sourceSamples;

    // Whether the target occurs in the source.
    bool FindTargetInSource() const { return FindTargetOffset() >= 0; }
    // The first offset into sourceSamples at which the mean product with targetSamples
    // passes threshold; -1 when none does (also when the source is not longer than the
    // target).
    int64_t FindTargetOffset() const;
    void FillSamplesFromClips();

    // The correlation search over any two arrays: the first offset whose mean product
    // passes threshold. Off the main thread it reports the share of offsets tried and
    // stops when `cancel` is set.
    static AudioSearchResult Search(std::span<const float> target, std::span<const float> source,
                                    float threshold, std::atomic<float>* progress = nullptr,
                                    const std::atomic<bool>* cancel = nullptr);
    // The offset where the target looks most like the source: the correlation over the
    // product of both parts' energies (1 for an exact copy, whatever its loudness). Found
    // when that passes threshold.
    static AudioSearchResult BestMatch(std::span<const float> target, std::span<const float> source,
                                       float threshold, std::atomic<float>* progress = nullptr,
                                       const std::atomic<bool>* cancel = nullptr);
};

}  // namespace orbitune
