#include "services/BannerAd.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/opener/AddressOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/ImageDownloader.h"

namespace orbitune {

void BannerAd::ToggleBannerAd(bool status) {
    // With no records there is nothing to promote: an empty strip stays hidden.
    if (adsObject) {
        adsObject->SetActive(status && !allBannerAdsData.empty());
    }
    if (status == _on) {
        return;
    }
    _on = status;
    if (_rotation) {
        StopCoroutine(_rotation);
        _rotation = {};
    }
    if (status && gameObject().activeInHierarchy()) {
        _rotation = StartCoroutine(BannerAdCoroutine());
    }
}

void BannerAd::OnDisable() {
    // The routine ends with the object; switching on again starts a new one.
    _rotation = {};
    _on = false;
}

Routine BannerAd::BannerAdCoroutine() {
    for (;;) {
        DisplayBannerAd();
        co_await WaitForSeconds(RotationSeconds);
    }
}

void BannerAd::DisplayBannerAd() {
    if (allBannerAdsData.empty()) {
        return;
    }
    if (_currentBannerIndex < 0 ||
        _currentBannerIndex >= static_cast<int>(allBannerAdsData.size())) {
        _currentBannerIndex = 0;
    }
    const BannerAdsData record = allBannerAdsData[static_cast<size_t>(_currentBannerIndex)];
    _currentBannerIndex = (_currentBannerIndex + 1) % static_cast<int>(allBannerAdsData.size());
    // The texts and the button follow only a picture that arrived: a failed icon leaves
    // the previous record whole on screen.
    ImageDownloader::DownloadAndSetImage(*this, record.bannerIconUrl, {bannerIcon},
                                         [this, record] { ApplyRecord(record); });
}

void BannerAd::ApplyRecord(const BannerAdsData& record) {
    if (bannerAdAppName) {
        bannerAdAppName->text = record.bannerAdAppName;
    }
    if (bannerAdHeadline) {
        bannerAdHeadline->text = record.bannerAdHeadline;
    }
    if (bannerAdButton) {
        bannerAdButton->onClick.RemoveAllListeners();
        bannerAdButton->onClick.AddListener([this, url = record.bannerAdAppUrl] {
            if (AddressOpener* opener = engine().Get<AddressOpener>()) {
                opener->Open(url);
            }
        });
    }
}

}  // namespace orbitune
