#pragma once

#include "gameplay/RunAnalytics.h"
#include "platform/Component.h"
#include "platform/analytics/TrackingAuthorizationListener.h"

#include <cstdint>
#include <string>

namespace orbitune {

class PlayerPrefs;
namespace analytics {
class AnalyticsClient;
}

// Reports what players do to the analytics client: app opens, the first launch, each song
// started, finished, partly completed or failed, ball purchases and ad revenue. It owns
// the event identifiers and the shape of every event, and the stored count of completed
// songs from which the 25 % and 50 % milestones come. Without an analytics client (engine
// service analytics::AnalyticsClient) the events are logged and dropped.
class AnalyticsController : public Component,
                            public analytics::TrackingAuthorizationListener,
                            public RunAnalytics {
  public:
    static inline AnalyticsController* Instance = nullptr;

    static constexpr const char* EventBoughtBallCoins = "BOUGHT_BALL_COINS";
    static constexpr const char* EventBoughtBallAds = "BOUGHT_BALL_ADS";
    static constexpr const char* EventExitLevel = "EXIT_LEVEL";
    static constexpr const char* EventColorsFinished = "COLORS_FINISHED";

    void SendFirstTimeOpenEvent();
    void SendAppOpenEvent();
    void SendSongStartEvent() override;
    // Also counts the completion and sends the milestone of the 6th ("25") and 11th ("50").
    void SendSongCompleteEvent() override;
    void SendPercentageFinishEvent(const std::string& percentage);
    // The played fraction, written as 0.2, 0.5, 0.75, 1, 0.
    void SendSongCompletionEvent(float completionAmount) override;
    void SendFailedEvent() override;
    void SendExitLevel();
    void SendBoughtBallWithCoins(int ballIndex);
    void SendBoughtBallWithAds(int ballIndex);
    void SendAdImpressionEvent(const std::string& adType);
    // Any thread: touches only the log and the analytics client.
    void SendAdRevenueEvent(int64_t amount, const std::string& itemType,
                            const std::string& precision);
    void SendColorsFinished();

    // Reads the completed-song counter, stores it plus 1, returns the value read.
    int GetAndIncreaseLevelCounter();

    // An ad's revenue as the analytics client's 32-bit amount: the low 32 bits.
    static int32_t TruncateTo32Bits(int64_t amount);
    // The invariant text of a completion amount: a point, no trailing zeros.
    static std::string CompletionText(float completionAmount);

    // Each answer about tracking authorisation starts the analytics client.
    void TrackingAuthorizationNotDetermined() override;
    void TrackingAuthorizationRestricted() override;
    void TrackingAuthorizationDenied() override;
    void TrackingAuthorizationAuthorized() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void InitializeClient();
    std::string CurrentSongName() const;
    PlayerPrefs* Prefs() const;

    analytics::AnalyticsClient* _client = nullptr;
};

}  // namespace orbitune
