#include "services/InterstitialAd.h"

#include "platform/AudioDevice.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/media/VideoPlayer.h"
#include "platform/opener/AddressOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/ImageDownloader.h"
#include "services/ProgressionBar.h"

namespace orbitune {
namespace {

void SetShown(GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

}  // namespace

void InterstitialAd::Awake() {
    if (videoPlayer) {
        videoPlayer->errorReceived.AddListener([this](const std::string&) { OnVideoError(); });
        videoPlayer->targetImage = videoImage;
    }
}

void InterstitialAd::Start() {
    _defaultOrientation = ScreenOrientation::Portrait;
    // At start, so the house ad can stand in from the first song on.
    LoadInterstitialAd();
}

void InterstitialAd::Update() {
    _hold.Hold(isShown(), gameObject().scene(), time());
}

void InterstitialAd::OnDisable() {
    // Update no longer runs on a disabled component, so the hold is let go here.
    _hold.Hold(false, gameObject().scene(), time());
}

void InterstitialAd::LoadInterstitialAd() {
    if (interstitialAdsData.empty()) {
        return;
    }
    if (_index < 0 || _index >= static_cast<int>(interstitialAdsData.size())) {
        _index = 0;
    }
    const InterstitialAdsData record = interstitialAdsData[static_cast<size_t>(_index)];
    ++_index;
    _videoFailed = false;
    if (videoPlayer) {
        videoPlayer->url = BaseUrl + record.interstitialAdVideoUrl;
        PrepareVideo();
    }
    if (appNameText) {
        appNameText->text = record.interstitialAdAppName;
    }
    if (headlineText) {
        headlineText->text = record.interstitialAdHeadline;
    }
    _isAdReady = false;
    _currentAdTime = record.adTime;
    CancelInvoke("SetAdReady");
    Invoke("SetAdReady", ADLoadingTime, [this] { SetAdReady(); });
    ImageDownloader::DownloadAndSetImage(*this, record.interstitialAdBannerIconUrl,
                                         {bannerIconImage, bannerIconImagePhaseOne});
    if (_index == static_cast<int>(interstitialAdsData.size())) {
        _index = 0;
    }
    if (adClickButton) {
        adClickButton->onClick.RemoveAllListeners();
        adClickButton->onClick.AddListener([this, url = record.interstitialAdAppUrl] {
            if (AddressOpener* opener = engine().Get<AddressOpener>()) {
                opener->Open(url);
            }
        });
    }
}

// The first video waits a little: the start and its first picture do not need the
// video decoder loaded, and the ad cannot turn ready for many seconds yet. Shown before
// then, the player prepares it as it plays.
void InterstitialAd::PrepareVideo() {
    CancelInvoke("PrepareVideo");
    if (_loads++ > 0) {
        videoPlayer->Prepare();
        return;
    }
    Invoke("PrepareVideo", firstVideoDelay, [this] {
        if (!videoPlayer->isPrepared() && !videoPlayer->isPreparing()) {
            videoPlayer->Prepare();
        }
    });
}

void InterstitialAd::ShowInterstitialAd(int phase) {
    CancelInvoke("PrepareVideo");
    ++_shownCount;
    _lastShownPhase = phase;
    SetShown(adObject, true);
    _hold.Hold(true, gameObject().scene(), time());
    if (phase <= 0 && !_videoFailed && videoPlayer) {
        ShowPartOne();
    } else {
        ShowPartTwo();
    }
}

void InterstitialAd::ShowPartOne() {
    _shownPhase = 0;
    SetShown(interstitialAdPartOne, true);
    SetShown(interstitialAdPartTwo, false);
    SetShown(skipButton, false);
    SetShown(closeButton, false);
    videoPlayer->isLooping = true;
    videoPlayer->Play();
    if (progressionBar) {
        progressionBar->EnableFillerBar(_currentAdTime, [this] { ShowPartTwo(); });
    }
    // Showing again during part one restarts the skip delay from zero.
    if (_skipTimer) {
        StopCoroutine(_skipTimer);
    }
    _skipTimer = StartCoroutine(SkipButtonAfterDelay());
}

// The skip timer, the bar and the video stop together, whichever way part one ends.
void InterstitialAd::StopPartOne() {
    if (_skipTimer) {
        StopCoroutine(_skipTimer);
        _skipTimer = {};
    }
    if (progressionBar) {
        progressionBar->StopFillerBar();
    }
    if (videoPlayer) {
        videoPlayer->Stop();
    }
}

void InterstitialAd::ShowPartTwo() {
    StopPartOne();
    _shownPhase = 1;
    SetShown(interstitialAdPartOne, false);
    SetShown(skipButton, false);
    SetShown(interstitialAdPartTwo, true);
    SetShown(closeButton, true);
}

Routine InterstitialAd::SkipButtonAfterDelay() {
    // Real time: game time stands still while the ad holds the game.
    co_await WaitForSecondsRealtime(skipButtonDelay);
    // Cleared as the routine is about to end, so StopPartOne does not stop a finished one.
    _skipTimer = {};
    if (_shownPhase == 0) {
        ShowSkipButton();
    }
}

void InterstitialAd::ShowSkipButton() {
    SetShown(skipButton, true);
}

void InterstitialAd::SkipVideo() {
    if (_shownPhase == 0) {
        ShowPartTwo();
    }
}

void InterstitialAd::OnVideoError() {
    // Errors can arrive while the ad is still hidden. The flag then makes the next show skip part
    // one, until LoadInterstitialAd clears it.
    _videoFailed = true;
    if (_shownPhase == 0) {
        ShowPartTwo();
    }
}

void InterstitialAd::CloseInterstitialAd() {
    StopPartOne();
    _shownPhase = -1;
    SetShown(adObject, false);
    SetShown(interstitialAdPartOne, false);
    SetShown(interstitialAdPartTwo, false);
    SetShown(skipButton, false);
    SetShown(closeButton, false);
    _hold.Hold(false, gameObject().scene(), time());
    if (AudioDevice* audio = engine().Get<AudioDevice>()) {
        audio->SetListenerVolume(1.0f);
    }
    LoadInterstitialAd();
    // _defaultOrientation is put back here; portrait being the game's only orientation,
    // there is nothing for the screen to change.
}

}  // namespace orbitune
