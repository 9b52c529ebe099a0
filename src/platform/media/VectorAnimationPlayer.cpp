/*
 * Draws the frames of a Lottie animation into textures and steps through them by game time. Play
 * and RenderFrame both go through Load, which parses the file on first use and remembers the
 * outcome, good or bad. Update turns the elapsed time into a frame number, and Show renders only
 * when that number differs from the frame already shown.
 */
#include "platform/media/VectorAnimationPlayer.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/ui/RawImage.h"

#include <rlottie.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace orbitune {

// Of this class's own fields only the scene-set ones are copied: a clone parses the file for
// itself on first use and starts out stopped, with no frame shown.
VectorAnimationPlayer::VectorAnimationPlayer(const VectorAnimationPlayer& other)
    : Component(other),
      file(other.file),
      width(other.width),
      height(other.height),
      loop(other.loop) {}

VectorAnimationPlayer::VectorAnimationPlayer() = default;
VectorAnimationPlayer::~VectorAnimationPlayer() = default;

bool VectorAnimationPlayer::Load() {
    // Either outcome is final, so a bad file costs one read and one log line however often Play is
    // called.
    if (_animation || _loadFailed) {
        return _animation != nullptr;
    }
    const Settings* settings = engine().Get<Settings>();
    const std::string path = (settings ? settings->assetsDir() + "/" : std::string()) + file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream json;
    json << in.rdbuf();
    if (in) {
        // A key of its own: rlottie caches animations by key.
        _animation = rlottie::Animation::loadFromData(json.str(), path, "", false);
    }
    // An animation without frames counts as unreadable. Past Load, the code can therefore clamp to
    // totalFrames() - 1 and take a remainder by totalFrames() without meeting a zero.
    if (!_animation || _animation->totalFrame() == 0 || width <= 0 || height <= 0) {
        _animation.reset();
        _loadFailed = true;
        Log::Error("Vector animation " + path + " could not be read; " + gameObject().name +
                   " shows no animation");
    }
    return _animation != nullptr;
}

int VectorAnimationPlayer::totalFrames() const {
    return _animation ? static_cast<int>(_animation->totalFrame()) : 0;
}

double VectorAnimationPlayer::frameRate() const {
    return _animation ? _animation->frameRate() : 0.0;
}

void VectorAnimationPlayer::Play() {
    if (!Load()) {
        return;
    }
    _playing = true;
    _elapsed = 0.0;
    // Forgetting the shown frame makes Show(0) draw and assign the texture even when frame 0 is
    // already up.
    _shownFrame = -1;
    Show(0);
}

void VectorAnimationPlayer::Stop() {
    _playing = false;
}

std::shared_ptr<Texture> VectorAnimationPlayer::RenderFrame(int frame) {
    if (!Load()) {
        return nullptr;
    }
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    std::vector<uint32_t> argb(w * h, 0);
    rlottie::Surface surface(argb.data(), w, h, w * sizeof(uint32_t));
    _animation->renderSync(static_cast<size_t>(std::clamp(frame, 0, totalFrames() - 1)), surface);
    // rlottie writes premultiplied ARGB words; the interface blends straight RGBA.
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        const uint32_t a = p >> 24;
        auto straight = [a](uint32_t c) {
            // Undoes the multiplication by alpha: c = 64 with a = 128 gives 127. Alpha 0 would
            // divide by zero and carries no colour, and the cap keeps a component larger than its
            // alpha from wrapping in the byte.
            return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, c * 255 / a));
        };
        rgba[i * 4 + 0] = straight((p >> 16) & 0xFF);
        rgba[i * 4 + 1] = straight((p >> 8) & 0xFF);
        rgba[i * 4 + 2] = straight(p & 0xFF);
        rgba[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    return std::make_shared<Texture>(width, height, std::move(rgba), file);
}

void VectorAnimationPlayer::Show(int frame) {
    if (frame == _shownFrame) {
        return;
    }
    _shownFrame = frame;
    if (RawImage* image = gameObject().GetComponent<RawImage>()) {
        image->texture = RenderFrame(frame);
    }
}

void VectorAnimationPlayer::Update() {
    if (!_playing || !_animation) {
        return;
    }
    _elapsed += time().deltaTime();
    const int total = totalFrames();
    // The frame follows from the total elapsed time, so a slow game skips frames instead of
    // playing slower. At 30 frames a second, 2.5 s is frame 75; a looping animation of 60 frames
    // then shows frame 15.
    int frame = static_cast<int>(_elapsed * frameRate());
    if (frame >= total) {
        if (!loop) {
            _playing = false;
            Show(total - 1);
            return;
        }
        frame %= total;
    }
    Show(frame);
}

}  // namespace orbitune
