#pragma once

#include <filesystem>
#include <string>

namespace orbitune::songgen {

// Writes the house ads: each promo's video and icon under content/house-ads/, the
// feed (content/house-ads/data.json), and the banner and interstitial records into the
// game's settings (assets/settings.json, other keys kept in their order). Each video is
// decoded back and must hold every picture that was painted.
bool WriteHouseAds(const std::filesystem::path& assets, std::string& problem);

}  // namespace orbitune::songgen
