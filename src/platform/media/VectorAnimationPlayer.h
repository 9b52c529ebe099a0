#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rlottie {
class Animation;
}

namespace orbitune {

class RawImage;
class Texture;

// Plays a vector animation (Lottie JSON, played by rlottie) into the raw image of the same
// object: each new frame is drawn into a picture of width x height pixels that the raw
// image shows. Time is game time. `file` is relative to the assets folder; a file that is
// missing or not an animation is logged once and the image stays as it is.
class VectorAnimationPlayer : public Component {
  public:
    ORBITUNE_CLONABLE(VectorAnimationPlayer)

    VectorAnimationPlayer();
    VectorAnimationPlayer(const VectorAnimationPlayer& other);
    ~VectorAnimationPlayer() override;

    // Scene-set.
    std::string file;
    int width = 256;
    int height = 256;
    bool loop = false;

    // From the first frame.
    void Play();
    void Stop();
    bool isPlaying() const { return _playing; }
    bool isLoaded() const { return _animation != nullptr; }
    // The frame shown now (-1 before the first).
    int currentFrame() const { return _shownFrame; }
    int totalFrames() const;
    double frameRate() const;

    // Draws a frame into a new picture (RGBA, straight alpha); null when nothing loads.
    std::shared_ptr<Texture> RenderFrame(int frame);

    void Update() override;

  private:
    bool Load();
    void Show(int frame);

    std::unique_ptr<rlottie::Animation> _animation;
    bool _loadFailed = false;
    bool _playing = false;
    double _elapsed = 0.0;
    int _shownFrame = -1;
};

}  // namespace orbitune
