#pragma once

#include <string>

namespace orbitune {

// A ball the free-reward pop-up can offer: its picture and its ownership key (the ball's
// index as text, "3"; the ball shop uses the same keys).
struct RewardObject {
    std::string rewardImage;
    std::string rewardKey;
};

}  // namespace orbitune
