#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plain values exchanged with the local ad network: formats, requests, errors, paid
// values and rewards.
namespace orbitune::ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
std::string_view AdFormatName(AdFormat format);

// How exact a paid value is.
enum class AdPrecision { Unknown, Estimated, PublisherProvided, Precise };
// "Unknown", "Estimated", "PublisherProvided", "Precise".
std::string_view PrecisionName(AdPrecision precision);

// What one shown ad earned: `value` in millionths of the currency unit.
struct AdValue {
    int64_t value = 0;
    std::string currencyCode = "USD";
    AdPrecision precision = AdPrecision::Estimated;
};

struct AdError {
    int code = 0;
    std::string message;
};

// Error codes the network reports.
namespace AdErrorCode {
inline constexpr int Internal = 0;
inline constexpr int InvalidRequest = 1;
inline constexpr int NoFill = 3;
inline constexpr int AlreadyShown = 100;
inline constexpr int Expired = 101;
inline constexpr int AnotherAdShowing = 102;
inline constexpr int Destroyed = 103;
}  // namespace AdErrorCode

// What a rewarded ad pays out when watched to its end.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// One ad request: the targeting keywords it carries.
struct AdRequest {
    std::vector<std::string> keywords;
    AdRequest& AddKeyword(std::string keyword) {
        keywords.push_back(std::move(keyword));
        return *this;
    }
};

struct AdSize {
    int width = 320;  // density-independent pixels
    int height = 50;
    static constexpr AdSize Banner() { return AdSize{320, 50}; }
};

enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, Landscape };

enum class AppState { Background, Foreground };
// "Background" or "Foreground".
std::string_view AppStateName(AppState state);

// Applies to every request made after it is set.
struct RequestConfiguration {
    // -1 unspecified, 0 not child-directed, 1 child-directed.
    int tagForChildDirectedTreatment = -1;
    std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
    bool complete = false;
};

}  // namespace orbitune::ads
