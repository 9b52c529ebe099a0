/*
 * Builds the services the game uses from the settings, hands them to the engine as raw pointers,
 * and takes them down in a fixed order. The constructor settles the data directory first, since
 * the store, the analytics, the consent choice, the key file and the local content folders hang on
 * it. Listeners on the engine then commit the store and pass app state on to the ad network. The
 * engine and the settings are held by reference and must outlive this object, whose destructor
 * still calls the engine.
 */
#include "app/PlatformServices.h"

#include "content/PlayerSongLibrary.h"
#include "data/SettingKeys.h"
#include "platform/DataPaths.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/io/LocalFile.h"
#include "platform/opener/DesktopOpener.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace orbitune {
namespace {

// Only the decoded length comes from the settings; anything else in the limits keeps its default.
DecodeLimits DecodeLimitsFrom(const Settings& settings) {
    DecodeLimits limits;
    limits.maxSeconds = settings.GetDouble(SettingKeys::AudioMaxDecodedSeconds);
    return limits;
}

// Clamping comes before the conversion, so a negative time becomes 0 and a huge one stops at 1e6
// s, which is 1e9 ms and fits a long long. Fractions of a millisecond are cut off: 0.0015 s gives
// 1 ms.
std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::clamp(seconds, 0.0, 1e6) * 1000));
}

// Every value here is range-checked when the settings are read; the clamps only guard
// settings built without declarations.
HttpOptions HttpOptionsFrom(const Settings& settings) {
    HttpOptions options;
    options.connectTimeout = Milliseconds(settings.GetDouble(SettingKeys::HttpConnectTimeout));
    options.lowSpeedLimit = std::max(1, settings.GetInt(SettingKeys::HttpLowSpeedLimit));
    // Whole seconds, unlike the connect timeout and the grace, which keep their fractions down to
    // a millisecond.
    options.lowSpeedTime =
        std::chrono::seconds(std::max(1, settings.GetInt(SettingKeys::HttpLowSpeedTime)));
    options.minAverageSpeed =
        std::max<std::int64_t>(1, settings.GetInt64(SettingKeys::HttpMinAverageSpeed));
    options.grace = Milliseconds(settings.GetDouble(SettingKeys::HttpGraceSeconds));
    return options;
}

// The folders a file: address may name: each content address that is itself local (the
// content base, the house-ad feed's folder, the file host), and the player's own songs.
std::vector<std::filesystem::path> LocalContentFolders(const Settings& settings,
                                                       const std::string& dataDir) {
    // The player's song folder is put in unconditionally, so the list is never empty even when all
    // the content is remote.
    std::vector<std::filesystem::path> folders{PlayerSongLibrary(dataDir).folder()};
    for (const char* key : {SettingKeys::ContentBaseUrl, SettingKeys::HouseAdFeedUrl,
                            SettingKeys::FileHostDownloadUrl}) {
        const std::string address = settings.GetString(key);
        // An address that is not local yields no path and adds no folder. A feed at
        // /srv/ads/feed.json adds /srv/ads, while an address ending in a slash adds its own path.
        if (std::optional<std::filesystem::path> path = LocalFile::PathOf(address)) {
            // A feed's address names a file; its folder holds what it names.
            folders.push_back(address.ends_with('/') ? *path : path->parent_path());
        }
    }
    return folders;
}

}  // namespace

PlatformServices::PlatformServices(Engine& engine, Settings& settings, Options options)
    : _engine(engine), _settings(settings) {
    _dataDir = DataPaths::DataDir(options.dataDir);
    std::string storePath = settings.GetString(SettingKeys::StorePath);
    // A data directory named by the caller wins over the store path in the settings, so such a run
    // keeps its store with its other data. The setting counts only when no directory was named.
    if (storePath.empty() || !options.dataDir.empty()) {
        storePath = DataPaths::PrefsFilePath(_dataDir);
    }
    _prefs = std::make_unique<PlayerPrefs>(storePath);
    _decodeLimits = DecodeLimitsFrom(settings);
    HttpOptions http = HttpOptionsFrom(settings);
    // The folders must be in the options before the client is built from them on the next line.
    http.localFolders = LocalContentFolders(settings, _dataDir);
    _http = std::make_unique<HttpClient>(engine.dispatcher(), http);
    _reachability = std::make_unique<Reachability>();
    std::string mode = settings.GetString(SettingKeys::Reachability);
    // An unknown mode does not stop the start: nothing is forced, and the service stays as it was
    // constructed.
    if (auto parsed = Reachability::ParseMode(mode)) {
        _reachability->SetForced(*parsed);
    } else {
        Log::Warning("Setting " + std::string(SettingKeys::Reachability) +
                     " has an unknown value '" + mode + "'; using auto");
    }
    // The headless audio and device are there from the start, so both pointers are set before
    // ProvideAll; UseAudioDevice and UseDevice can swap them later.
    _audio = std::make_unique<HeadlessAudioDevice>();
    _device = std::make_unique<HeadlessDevice>(540, 960, &engine.time());
    ads::AdNetworkConfig adConfig;
    adConfig.loadDelaySeconds =
        std::clamp(settings.GetDouble(SettingKeys::AdLoadDelay), 0.0, 600.0);
    // A share from 0 to 1: a setting of 1.4 counts as 1, and -0.5 as 0.
    adConfig.fillRate = std::clamp(settings.GetDouble(SettingKeys::AdFillRate), 0.0, 1.0);
    adConfig.closesByItself = !options.window;
    adConfig.manualClock = options.manualAdClock;
    _adNetwork = std::make_unique<ads::AdNetwork>(engine.dispatcher(), adConfig);
    analytics::AnalyticsOptions analyticsOptions;
    analyticsOptions.storePath = analytics::AnalyticsClient::StorePathIn(_dataDir);
    analyticsOptions.collectorUrl = settings.GetString(SettingKeys::AnalyticsCollectorUrl);
    _analytics = std::make_unique<analytics::AnalyticsClient>(analyticsOptions);
    _review = std::make_unique<review::ReviewService>(
        engine.dispatcher(),
        review::ReviewService::Options{settings.GetBool(SettingKeys::ReviewFailRequests)});
    _keyFile.path = std::filesystem::path(_dataDir) / "installation.key";
    consent::ConsentOptions consentOptions;
    consentOptions.region = settings.GetString(SettingKeys::ConsentRegion);
    consentOptions.choicePath = (std::filesystem::path(_dataDir) / "consent.json").string();
    _consent = std::make_unique<consent::ConsentInformation>(engine.dispatcher(), consentOptions);
    // The network asks the consent service at each call instead of keeping an answer, so a choice
    // made later counts without setting this again. The captured pointer does not own the service.
    _adNetwork->SetPersonalizationSource(
        [consent = _consent.get()] { return consent->CanRequestPersonalizedAds(); });
    notify::LocalNotificationsOptions notifyOptions;
    notifyOptions.iconDir = settings.assetsDir() + "/notify";
    _notifications = std::make_unique<notify::LocalNotifications>(notifyOptions);
    push::PushOptions pushOptions;
    pushOptions.serviceUrl = settings.GetString(SettingKeys::PushServiceUrl);
    _push = std::make_unique<push::PushMessaging>(pushOptions);
    // Headless (tests, the autoplay) nothing may start a browser: addresses are recorded.
    AddressOpener::SystemOpener system;
    // The lambda holds the opener through a shared pointer, so copies of the lambda share one
    // opener, which lives as long as the last of them.
    if (options.window) {
        // Not SDL's URL opener: its child keeps the game's blocked quit signals.
        system = [desktop = std::make_shared<DesktopOpener>()](const std::string& address,
                                                               std::string& error) {
            return desktop->Open(address, error);
        };
    }
    _opener = std::make_unique<AddressOpener>(engine.dispatcher(), std::move(system));
    // Must follow the construction of every service, since it hands out the pointers as they are
    // now. The listeners come after it, so no callback meets a half-built object.
    ProvideAll();
    _pauseListener =
        engine.onApplicationPause.AddListener([this](bool paused) { ForwardAppState(paused); });
    // Commits once a frame, after the frame's work; the quit listener commits again for what
    // changed since the last frame end.
    _commitListener = engine.onFrameEnd.AddListener([this] { _prefs->CommitFrame(); });
    _quitListener = engine.onQuit.AddListener([this] { _prefs->CommitFrame(); });
}

PlatformServices::~PlatformServices() {
    // The listeners capture this and use the store and the ad network, so they go before either is
    // closed or destroyed.
    _engine.onFrameEnd.RemoveListener(_commitListener);
    _engine.onQuit.RemoveListener(_quitListener);
    _engine.onApplicationPause.RemoveListener(_pauseListener);
    _prefs->Close();
    _push.reset();
    _notifications.reset();
    // The ad network's thread hands work to the engine's dispatcher: it stops first. It
    // also asks the consent service, which goes after it.
    _adNetwork.reset();
    _consent.reset();
    _analytics.reset();
}

// Ownership stays here; the engine gets plain pointers. The audio and the device are registered
// under their base types, so a replacement takes the same place and callers need not know which
// kind they have.
void PlatformServices::ProvideAll() {
    _engine.Provide<Settings>(&_settings);
    _engine.Provide<DecodeLimits>(&_decodeLimits);
    _engine.Provide<PlayerPrefs>(_prefs.get());
    _engine.Provide<HttpClient>(_http.get());
    _engine.Provide<Reachability>(_reachability.get());
    _engine.Provide<AudioDevice>(_audio.get());
    _engine.Provide<Device>(_device.get());
    _engine.Provide<ads::AdNetwork>(_adNetwork.get());
    _engine.Provide<analytics::AnalyticsClient>(_analytics.get());
    _engine.Provide<review::ReviewService>(_review.get());
    _engine.Provide<consent::ConsentInformation>(_consent.get());
    _engine.Provide<notify::LocalNotifications>(_notifications.get());
    _engine.Provide<push::PushMessaging>(_push.get());
    _engine.Provide<AddressOpener>(_opener.get());
    _engine.Provide<InstallationKeyFile>(&_keyFile);
}

// Keeps the last state so that a resume without a pause before it is dropped. The calls false,
// true, false, false send nothing, Background, Foreground, nothing. A repeated true is sent again.
void PlatformServices::ForwardAppState(bool inBackground) {
    // Only a return from the background is a return to the game.
    if (!inBackground && !_wentToBackground) {
        return;
    }
    _wentToBackground = inBackground;
    _adNetwork->NotifyAppStateChanged(inBackground ? ads::AppState::Background
                                                   : ads::AppState::Foreground);
}

// The assignment destroys the former device, so the engine is given the new pointer at once. Code
// that kept the old pointer or reference must fetch it again.
void PlatformServices::UseAudioDevice(std::unique_ptr<AudioDevice> device) {
    _audio = std::move(device);
    _engine.Provide<AudioDevice>(_audio.get());
}

// Works as UseAudioDevice does: the old device is gone before the engine learns of the new one, so
// nothing may use it in between.
void PlatformServices::UseDevice(std::unique_ptr<Device> device) {
    _device = std::move(device);
    _engine.Provide<Device>(_device.get());
}

void PlatformServices::AttachTo(HeadlessBackend& backend) {
    // The ticker looks up _audio on every call, so a device swapped in later is advanced too. It
    // captures this, so the backend must not tick once this object is gone.
    backend.AddTicker([this](double seconds) { _audio->Advance(seconds); });
}

}  // namespace orbitune
