#include "data/SettingKeys.h"

#include "data/PlayerSettings.h"
#include "platform/Engine.h"
#include "platform/Settings.h"

namespace orbitune::SettingKeys {

void DeclareAll(Settings& settings) {
    constexpr double MiB = 1024.0 * 1024.0;
    for (const char* text :
         {ContentBaseUrl, HouseAdFeedUrl, FileHostDownloadUrl, Reachability, StorePath,
          BannerAdUnit, InterstitialAdUnit, RewardedAdUnit, RewardedInterstitialAdUnit,
          AppOpenAdUnit, TargetingKeyword, AnalyticsCollectorUrl, PushServiceUrl, ConsentRegion}) {
        settings.Declare(text, SettingSpec::Text());
    }
    settings.Declare(TestDeviceIds, SettingSpec::TextList());
    settings.Declare(HouseBannerRecords, SettingSpec::RecordList());
    settings.Declare(HouseInterstitialRecords, SettingSpec::RecordList());
    settings.Declare(HttpConnectTimeout, SettingSpec::Number(0.1, 300));
    settings.Declare(HttpLowSpeedLimit, SettingSpec::Integer(1, 1e9));
    settings.Declare(HttpLowSpeedTime, SettingSpec::Integer(1, 600));
    settings.Declare(HttpMinAverageSpeed, SettingSpec::Integer(1, 1e9));
    settings.Declare(HttpGraceSeconds, SettingSpec::Number(1, 3600));
    for (const char* limit : {HttpMaxSongBytes, HttpMaxPreviewBytes, HttpMaxPictureBytes,
                              HttpMaxFeedBytes, HttpMaxVideoBytes}) {
        settings.Declare(limit, SettingSpec::Integer(1024, 1024 * MiB));
    }
    settings.Declare(AudioMaxDecodedSeconds, SettingSpec::Number(1, 24 * 3600));
    settings.Declare(AdLoadDelay, SettingSpec::Number(0, 600));
    settings.Declare(AdFillRate, SettingSpec::Number(0, 1));
    settings.Declare(ReviewFailRequests, SettingSpec::Bool());
    // The player's own settings can be given for one run too (tests, a quick try).
    for (const PlayerSettings::Field& field : PlayerSettings::Fields()) {
        settings.Declare(field.key, field.kind == PlayerSettings::Kind::Flag
                                        ? SettingSpec::Bool()
                                        : SettingSpec::Number(field.minimum, field.maximum));
    }
    settings.Declare(Multisampling, SettingSpec::Integer(-1, 16));
}

std::int64_t DownloadLimit(const Engine& engine, const char* key) {
    const Settings* settings = engine.Get<Settings>();
    return settings ? settings->GetInt64(key, 0) : 0;
}

}  // namespace orbitune::SettingKeys
