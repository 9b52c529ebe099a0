#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace orbitune {

// Records a level by hand: every press of one of seventeen letter keys appends ",value"
// with that key's scene-set value.
class SongRecorder : public Component {
  public:
    std::string finalString;
    int32_t q = 0, w = 0, e = 0, r = 0, t = 0, y = 0, u = 0, i = 0;
    int32_t a = 0, s = 0, d = 0, f = 0, g = 0, h = 0, j = 0, k = 0, l = 0;
    int32_t o = 0;  // no key

    void Update() override;
};

}  // namespace orbitune
