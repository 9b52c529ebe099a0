#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace orbitune {

// One record of the house interstitial.
struct InterstitialAdsData {
    std::string interstitialAdVideoUrl;  // the video's identifier on the file host
    std::string interstitialAdAppName;
    std::string interstitialAdHeadline;
    std::string interstitialAdAppUrl;
    std::string interstitialAdBannerIconUrl;
    float adTime = 0.0f;  // seconds

    // The records of a settings list; an entry that is not an object with the five text
    // members and a non-negative number "adTime" is logged and left out.
    static std::vector<InterstitialAdsData> ListFromJson(const nlohmann::json& list,
                                                         const std::string& source);
};

}  // namespace orbitune
