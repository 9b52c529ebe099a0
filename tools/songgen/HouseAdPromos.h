#pragma once

#include "VideoEncoder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::songgen {

// One of the game's own cross-promotion ads for a made-up app of ours: its names, its
// look and what the records say about it.
struct HouseAdPromo {
    std::string slug;
    std::string appName;
    std::string headline;
    std::string appUrl;
    // Flat colour of the bottom strip of every picture (tests look for it on screen).
    std::array<std::uint8_t, 3> groundColour;
    std::array<std::uint8_t, 3> accent;
    int scene = 0;
    std::array<double, 4> notes;  // the jingle's chord, Hz
};

inline constexpr int kPromoWidth = 540;
inline constexpr int kPromoHeight = 960;
inline constexpr int kPromoFps = 30;
inline constexpr double kPromoSeconds = 4.0;
// Share of the picture's height taken by the flat bottom strip.
inline constexpr double kGroundShare = 0.14;

std::vector<HouseAdPromo> HouseAdPromos();
VideoClip PaintPromo(const HouseAdPromo& promo);
// A square RGBA icon of `size` pixels: a rounded square, clear outside its corners.
std::vector<std::uint8_t> PaintPromoIcon(const HouseAdPromo& promo, int size);

}  // namespace orbitune::songgen
