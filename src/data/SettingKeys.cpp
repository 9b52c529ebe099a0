/*
 * Holds the declarations of the game's settings and the steps that put them into a Settings
 * object. One table, built at first use, serves both declaring and looking up by name. LoadBundled
 * is the start-up path: it sets the assets folder, declares the table, then reads the bundled file
 * over it. DownloadLimit reads a value back through the engine.
 */
#include "data/SettingKeys.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <filesystem>

namespace orbitune::SettingKeys {

namespace {

// 64-bit, so that a product such as 2048 * MiB (2,147,483,648) does not overflow an int.
constexpr std::int64_t MiB = 1024 * 1024;

// In a Number or Integer row the three values after the key are the default, the smallest and the
// largest value; Bool and Text rows give only a default. HttpMaxSongBytes, for example, defaults
// to 67,108,864 bytes and may lie between 1,024 and 1,073,741,824. A default has to lie within its
// own range, so move both together when changing one. Some rows use -1 as "not chosen here":
// player.multisampling then leaves the choice to render.multisampling, which at -1 leaves it to
// the renderer.
SettingTable MakeTable() {
    using S = SettingSpec;
    return {
        S::Text(ContentBaseUrl, "file://{assets}/content/",
                "base address of the song content (file://, http://, https://)"),
        S::Text(HouseAdFeedUrl, "file://{assets}/content/house-ads/data.json",
                "address of the house-ad feed"),
        S::Text(FileHostDownloadUrl, "file://{assets}/content/house-ads/videos/",
                "where the house interstitials' videos are downloaded from"),
        S::RecordList(HouseBannerRecords, "the house banner's records"),
        S::RecordList(HouseInterstitialRecords, "the house interstitial's records"),
        S::Number(HttpConnectTimeout, 15, 0.1, 300, "seconds a connection may take to open"),
        S::Integer(HttpLowSpeedLimit, 1024, 1, 1e9,
                   "bytes per second below which a download is stalled"),
        S::Integer(HttpLowSpeedTime, 30, 1, 600, "seconds a stalled download is given"),
        S::Integer(HttpMinAverageSpeed, 8192, 1, 1e9,
                   "bytes per second a download must average after the grace time"),
        S::Number(HttpGraceSeconds, 30, 1, 3600, "seconds before a download's average counts"),
        S::Integer(HttpMaxSongBytes, 64 * MiB, 1024, 1024 * MiB, "the largest song download"),
        S::Integer(HttpMaxPreviewBytes, 16 * MiB, 1024, 1024 * MiB, "the largest preview download"),
        S::Integer(HttpMaxPictureBytes, 16 * MiB, 1024, 1024 * MiB, "the largest picture download"),
        S::Integer(HttpMaxFeedBytes, 4 * MiB, 1024, 1024 * MiB, "the largest feed download"),
        S::Integer(HttpMaxVideoBytes, 32 * MiB, 1024, 1024 * MiB, "the largest video download"),
        S::Number(AudioMaxDecodedSeconds, 1200, 1, 24 * 3600,
                  "the longest sound decoded, in seconds"),
        S::Text(Reachability, "auto", "auto, online or offline: the network the game sees"),
        S::Text(StorePath, "", "the player's store file (empty: in the data directory)"),
        S::Text(BannerAdUnit, "", "the banner ad unit"),
        S::Text(InterstitialAdUnit, "", "the interstitial ad unit"),
        S::Text(RewardedAdUnit, "", "the rewarded ad unit"),
        S::Text(RewardedInterstitialAdUnit, "", "the rewarded interstitial ad unit"),
        S::Text(AppOpenAdUnit, "", "the app-open ad unit"),
        S::TextList(TestDeviceIds, {}, "devices that get the ad network's test ads"),
        S::Text(TargetingKeyword, "", "the keyword ad requests carry"),
        S::Number(AdLoadDelay, 1, 0, 600, "seconds the ad network takes to load an ad"),
        S::Number(AdFillRate, 1, 0, 1, "the share of ad requests the ad network fills"),
        S::Text(AnalyticsCollectorUrl, "", "where analytics events are sent (empty: nowhere)"),
        S::Text(PushServiceUrl, "",
                "the push service's address (orbitune-push serve: http://127.0.0.1:8766/); empty: "
                "push is off"),
        S::Text(LeaderboardsServerUrl, "",
                "the leaderboard service's address (orbitune-server: http://127.0.0.1:8780/); "
                "empty: the leaderboards are off"),
        S::Text(ConsentRegion, "not-required",
                "required or not-required: whether the region asks consent for personal ads"),
        S::Bool(ReviewFailRequests, false, "every review request fails, as without the store"),
        S::Integer(Multisampling, -1, -1, 16,
                   "samples per pixel (0 off); -1 leaves it to the renderer"),
        S::Number(PlayerMusicVolume, 1, 0, 1, "the music's volume"),
        S::Number(PlayerEffectsVolume, 1, 0, 1, "the sound effects' volume"),
        S::Number(PlayerAudioOffsetMs, 0, -500, 500,
                  "milliseconds the sound is heard late (the rhythm waits for it)"),
        S::Number(PlayerSteering, 540, 90, 2160,
                  "degrees the ball turns for a drag across the screen"),
        S::Bool(PlayerKeyboardSteering, true,
                "steer with the arrow keys (or A and D) and a controller's d-pad and stick"),
        S::Number(PlayerKeyboardTurnSpeed, 360, 45, 1440,
                  "degrees a second the ball turns while a steering key (or the d-pad, or the "
                  "stick pushed all the way) is held"),
        S::Bool(PlayerFullscreen, false, "play full screen"),
        S::Number(PlayerMultisampling, -1, -1, 8,
                  "samples per pixel; -1 leaves it to render.multisampling"),
        S::Bool(PlayerGhost, false, "a translucent ball of the song's best run beside yours"),
        S::Bool(PlayerLeaderboards, false,
                "send each finished run to the worldwide leaderboards (when a service is set)"),
    };
}

}  // namespace

// The table is built on the first call and kept until the program ends, so references and pointers
// into it stay good. C++ runs the initialiser of a local static once even when threads race to the
// first call, and code running during static initialisation gets a complete table too.
const SettingTable& Table() {
    static const SettingTable table = MakeTable();
    return table;
}

void DeclareAll(Settings& settings) {
    settings.Declare(Table());
}

// Returns nothing and does not stop on a bad file: the caller goes on with the declared defaults
// and the log tells why.
void LoadBundled(Settings& settings, const std::string& assetsDir) {
    settings.SetAssetsDir(std::filesystem::absolute(assetsDir).lexically_normal().string());
    // Has to come before LoadFile, so that the file's values meet declared kinds and ranges.
    DeclareAll(settings);
    std::string error;
    if (!settings.LoadFile(assetsDir + "/settings.json", error)) {
        Log::Error("The bundled " + error + "; keeping the defaults");
    }
}

// Compares whole names, case included, one row after another. The result points into the static
// table, so the caller must not free it and may keep it.
const SettingSpec* Find(std::string_view key) {
    for (const SettingSpec& spec : Table()) {
        if (spec.key == key) {
            return &spec;
        }
    }
    return nullptr;
}

std::int64_t DownloadLimit(const Engine& engine, const char* key) {
    // An engine can be without Settings; the null pointer is then answered with 0 rather than
    // followed.
    const Settings* settings = engine.Get<Settings>();
    return settings ? settings->GetInt64(key) : 0;
}

}  // namespace orbitune::SettingKeys
