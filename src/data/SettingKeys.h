#pragma once

#include "platform/Settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orbitune {
class Engine;
}  // namespace orbitune

// Names of the game's settings. Each is declared once, with its kind, default, range and
// help, in Table(); assets/settings.json gives only the values that differ from those
// defaults, and --set KEY=VALUE overrides one for a run.
namespace orbitune::SettingKeys {

inline constexpr const char* ContentBaseUrl = "content.baseUrl";
inline constexpr const char* HouseAdFeedUrl = "content.houseAdFeedUrl";
inline constexpr const char* FileHostDownloadUrl = "content.fileHostDownloadUrl";
// The house ads' record lists (lists of objects with the records' fields).
inline constexpr const char* HouseBannerRecords = "houseAds.banners";
inline constexpr const char* HouseInterstitialRecords = "houseAds.interstitials";
inline constexpr const char* HttpConnectTimeout = "http.connectTimeoutSeconds";
inline constexpr const char* HttpLowSpeedLimit = "http.lowSpeedLimitBytesPerSecond";
inline constexpr const char* HttpLowSpeedTime = "http.lowSpeedTimeSeconds";
inline constexpr const char* HttpMinAverageSpeed = "http.minAverageBytesPerSecond";
inline constexpr const char* HttpGraceSeconds = "http.graceSeconds";
inline constexpr const char* HttpMaxSongBytes = "http.maxSongBytes";
inline constexpr const char* HttpMaxPreviewBytes = "http.maxPreviewBytes";
inline constexpr const char* HttpMaxPictureBytes = "http.maxPictureBytes";
inline constexpr const char* HttpMaxFeedBytes = "http.maxFeedBytes";
inline constexpr const char* HttpMaxVideoBytes = "http.maxVideoBytes";
inline constexpr const char* AudioMaxDecodedSeconds = "audio.maxDecodedSeconds";
inline constexpr const char* Reachability = "network.reachability";  // auto | online | offline
inline constexpr const char* StorePath = "store.path";
inline constexpr const char* BannerAdUnit = "ads.bannerUnitId";
inline constexpr const char* InterstitialAdUnit = "ads.interstitialUnitId";
inline constexpr const char* RewardedAdUnit = "ads.rewardedUnitId";
inline constexpr const char* RewardedInterstitialAdUnit = "ads.rewardedInterstitialUnitId";
inline constexpr const char* AppOpenAdUnit = "ads.appOpenUnitId";
inline constexpr const char* TestDeviceIds = "ads.testDeviceIds";
inline constexpr const char* TargetingKeyword = "ads.targetingKeyword";
inline constexpr const char* AdLoadDelay = "ads.loadDelaySeconds";
inline constexpr const char* AdFillRate = "ads.fillRate";
inline constexpr const char* AnalyticsCollectorUrl = "analytics.collectorUrl";
inline constexpr const char* PushServiceUrl = "push.serviceUrl";
// The leaderboard service (orbitune-server); empty: the leaderboards are off.
inline constexpr const char* LeaderboardsServerUrl = "leaderboards.serverUrl";
// "required" or "not-required": whether the player's region asks for consent to
// personalised ads.
inline constexpr const char* ConsentRegion = "consent.region";
inline constexpr const char* ReviewFailRequests = "review.failRequests";
// Samples per pixel (0 off, 2, 4, 8); -1 leaves it to the renderer (off on a CPU rasteriser,
// 4 on a GPU).
inline constexpr const char* Multisampling = "render.multisampling";
// The player's own settings (PlayerSettings): kept in the store, tuned in the settings
// pop-up; every key that starts with "player." is one.
inline constexpr const char* PlayerMusicVolume = "player.musicVolume";
inline constexpr const char* PlayerEffectsVolume = "player.effectsVolume";
inline constexpr const char* PlayerAudioOffsetMs = "player.audioOffsetMs";
inline constexpr const char* PlayerSteering = "player.steeringDegreesPerScreenWidth";
inline constexpr const char* PlayerKeyboardSteering = "player.keyboardSteering";
inline constexpr const char* PlayerKeyboardTurnSpeed = "player.keyboardTurnDegreesPerSecond";
inline constexpr const char* PlayerFullscreen = "player.fullscreen";
inline constexpr const char* PlayerMultisampling = "player.multisampling";
inline constexpr const char* PlayerGhost = "player.ghost";
// The player agrees that finished runs are sent to the worldwide leaderboards.
inline constexpr const char* PlayerLeaderboards = "player.leaderboards";

// Every setting of the game, each with its kind, default, range and help.
const SettingTable& Table();
// Declares the table, so that a value from a file or the command line is checked before
// the game uses it and an absent one reads as its default.
void DeclareAll(Settings& settings);
// The settings as the game ships them: the table declared, the assets folder set, and its
// settings.json over the defaults (a file that cannot be read is logged; the defaults stay).
void LoadBundled(Settings& settings, const std::string& assetsDir);
// The declaration of one of the game's settings; null for a name that is none.
const SettingSpec* Find(std::string_view key);

// The body limit in bytes of a download of one kind (HttpMaxSongBytes ... HttpMaxFeedBytes)
// as the engine's settings give it; 0 (the HTTP client's own limit) without settings.
std::int64_t DownloadLimit(const Engine& engine, const char* key);

}  // namespace orbitune::SettingKeys
