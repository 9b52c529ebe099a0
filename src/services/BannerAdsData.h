#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace orbitune {

// One record of the house banner's rotation.
struct BannerAdsData {
    std::string bannerIconUrl;
    std::string bannerAdAppName;
    std::string bannerAdHeadline;
    std::string bannerAdAppUrl;

    // The records of a settings list; an entry that is not an object with the four text
    // members is logged (naming `source` and its position) and left out.
    static std::vector<BannerAdsData> ListFromJson(const nlohmann::json& list,
                                                   const std::string& source);
};

}  // namespace orbitune
