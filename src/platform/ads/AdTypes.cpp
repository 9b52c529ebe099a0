/*
 * Maps the ad enums to fixed names that point at string literals, so the returned views stay valid
 * for the whole run.
 */
#include "platform/ads/AdTypes.h"

namespace orbitune::ads {

std::string_view AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded";
        case AdFormat::RewardedInterstitial:
            return "RewardedInterstitial";
        case AdFormat::AppOpen:
            return "AppOpen";
    }
    // Reached only by a value outside the enumerators, such as one from a cast. The switch has no
    // default, so a compiler can warn when a new format lacks its case.
    return "Unknown";
}

std::string_view PrecisionName(AdPrecision precision) {
    switch (precision) {
        case AdPrecision::Unknown:
            return "Unknown";
        case AdPrecision::Estimated:
            return "Estimated";
        case AdPrecision::PublisherProvided:
            return "PublisherProvided";
        case AdPrecision::Precise:
            return "Precise";
    }
    return "Unknown";
}

std::string_view AppStateName(AppState state) {
    // Whatever is not Foreground reads as "Background".
    return state == AppState::Foreground ? "Foreground" : "Background";
}

}  // namespace orbitune::ads
