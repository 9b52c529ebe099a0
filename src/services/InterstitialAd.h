#pragma once

#include "platform/Component.h"
#include "platform/GameHold.h"
#include "platform/Routine.h"
#include "services/InterstitialAdsData.h"

#include <string>
#include <vector>

namespace orbitune {

class Button;
class GameObject;
class ProgressionBar;
class RawImage;
class Text;
class VideoPlayer;

// The only orientation the game runs in; the interstitial keeps what it found at start
// and puts it back when it closes.
enum class ScreenOrientation { Portrait };

// The house interstitial, in two parts: part one plays the promoted app's video under a
// progress bar that fills over the record's adTime, with a skip button after a few
// seconds; part two is the end card (icon, name, headline, the button that opens the
// app's address, the close button). Skip, or the bar filling, leads from part one to part
// two; close hides the ad and prepares the next record. A record whose video failed shows
// the end card straight away rather than a black picture. While the ad is up the game is
// held as under a network ad.
//
// The video player sits on this component's object, which stays active, so a record
// prepares while the ad is hidden.
class InterstitialAd : public Component {
  public:
    static constexpr float ADLoadingTime = 20.0f;

    // Scene-set values.
    GameObject* adObject = nullptr;
    GameObject* interstitialAdPartOne = nullptr;
    GameObject* interstitialAdPartTwo = nullptr;
    GameObject* closeButton = nullptr;
    GameObject* skipButton = nullptr;
    VideoPlayer* videoPlayer = nullptr;
    RawImage* videoImage = nullptr;
    Text* appNameText = nullptr;
    Text* headlineText = nullptr;
    Button* adClickButton = nullptr;
    RawImage* bannerIconImage = nullptr;
    RawImage* bannerIconImagePhaseOne = nullptr;
    ProgressionBar* progressionBar = nullptr;
    std::vector<InterstitialAdsData> interstitialAdsData;
    // The file host's download address; a record's video identifier is appended.
    std::string BaseUrl;
    // Real seconds of the video before the skip button shows.
    float skipButtonDelay = 3.0f;
    // Seconds after start before the first record's video is prepared.
    float firstVideoDelay = 2.0f;

    bool GetAdStatus() const { return _isAdReady; }
    void SetAdReady() { _isAdReady = true; }
    void LoadInterstitialAd();
    void ShowInterstitialAd(int phase);
    void CloseInterstitialAd();
    void ShowSkipButton();
    // From part one to the end card.
    void SkipVideo();

    bool isShown() const { return _shownPhase >= 0; }
    // How often it was asked to show, and the phase last asked for.
    int shownCount() const { return _shownCount; }
    int lastShownPhase() const { return _lastShownPhase; }
    // 0 or 1 while shown, -1 otherwise.
    int shownPhase() const { return _shownPhase; }
    float currentAdTime() const { return _currentAdTime; }
    int nextIndex() const { return _index; }
    bool videoFailed() const { return _videoFailed; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void PrepareVideo();
    void ShowPartOne();
    void ShowPartTwo();
    void StopPartOne();
    void OnVideoError();
    Routine SkipButtonAfterDelay();

    int _index = 0;
    int _loads = 0;  // records loaded so far
    ScreenOrientation _defaultOrientation = ScreenOrientation::Portrait;
    float _currentAdTime = 0.0f;
    bool _isAdReady = false;
    bool _videoFailed = false;
    int _shownPhase = -1;
    int _shownCount = 0;
    int _lastShownPhase = -1;
    RoutineHandle _skipTimer;
    GameHold _hold;
};

}  // namespace orbitune
