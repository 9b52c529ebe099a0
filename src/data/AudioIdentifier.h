#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orbitune {

class AudioClip;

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
};

}  // namespace orbitune
