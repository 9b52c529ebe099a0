#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace orbitune {

// Older level asset kept for its data only; no operation of the game reads or writes it.
struct LevelData {
    std::vector<int32_t> levelData;
    nlohmann::json JsonData;
    bool isDevelopment = false;
};

}  // namespace orbitune
