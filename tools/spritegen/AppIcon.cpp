#include "AppIcon.h"

#include "BallSkins.h"
#include "Sdf.h"

#include <filesystem>

namespace orbitune::sprites {

const std::vector<int>& AppIconSizes() {
    static const std::vector<int> kSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return kSizes;
}

Sampler AppIcon() {
    const Sampler ball = BallSkin("classic");
    return [ball](vec2 p, float pixel) {
        // The sky: deep violet at the top to midnight blue at the bottom.
        Rgba sky = Mix(Hex(0x10143A), Hex(0x3A1A6B), 0.5f + 0.5f * p.y);
        Rgba out = Over({}, sky, Coverage(RoundBox(p, {0.0f, 0.0f}, {0.94f, 0.94f}, 0.22f), pixel));
        // A ring flying toward the ball, its score arc lit.
        const float ring = std::fabs(Circle(p, {0.0f, 0.0f}, 0.7f)) - 0.07f;
        out = Over(out, Hex(0xFF3FA4), Coverage(ring, pixel));
        out = Over(out, Hex(0xFFD23F),
                   Coverage(Arc(p, {0.0f, 0.0f}, 0.7f, -1.5708f, 0.55f, 0.075f), pixel));
        // The ball sits at the ring's score arc, as at the near end of the pipe.
        const vec2 at{0.0f, -0.34f};
        const float scale = 0.36f;
        const Rgba front = ball((p - at) / scale, pixel / scale);
        return Over(out, Rgba{front.r, front.g, front.b, 1.0f}, front.a);
    };
}

int WriteAppIcons(const std::string& themeDir, const std::string& name,
                  std::vector<std::string>& errors) {
    int written = 0;
    const Sampler icon = AppIcon();
    for (int size : AppIconSizes()) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path path =
            std::filesystem::path(themeDir) / folder / "apps" / (name + ".png");
        Bitmap bitmap(size, size);
        bitmap.Draw(icon);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec || !bitmap.WritePng(path.string())) {
            errors.push_back("cannot write " + path.string());
            continue;
        }
        ++written;
    }
    return written;
}

}  // namespace orbitune::sprites
