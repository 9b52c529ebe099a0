#pragma once

#include "platform/AudioDevice.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/ads/AdNetwork.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/consent/ConsentInformation.h"
#include "platform/io/HttpClient.h"
#include "platform/io/InstallationKey.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/Reachability.h"
#include "platform/media/AudioDecoder.h"
#include "platform/notify/LocalNotifications.h"
#include "platform/opener/AddressOpener.h"
#include "platform/push/PushMessaging.h"
#include "platform/review/ReviewService.h"

#include <memory>
#include <string>

namespace orbitune {

class HeadlessBackend;

// The services the game reaches through the engine (store, HTTP, reachability, audio
// output, device), built from the settings and handed to the engine by type.
class PlatformServices {
  public:
    struct Options {
        std::string dataDir;  // empty: the user's data directory
        // A window: ads wait for their close button; headless they close at their end.
        bool window = false;
        // Tests: the ad network's clock moves only when told, so no ad comes up by itself.
        bool manualAdClock = false;
    };

    PlatformServices(Engine& engine, Settings& settings, Options options);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    PlayerPrefs& prefs() { return *_prefs; }
    HttpClient& http() { return *_http; }
    Reachability& reachability() { return *_reachability; }
    AudioDevice& audio() { return *_audio; }
    Device& device() { return *_device; }
    ads::AdNetwork& adNetwork() { return *_adNetwork; }
    analytics::AnalyticsClient& analytics() { return *_analytics; }
    review::ReviewService& review() { return *_review; }
    consent::ConsentInformation& consent() { return *_consent; }
    notify::LocalNotifications& notifications() { return *_notifications; }
    push::PushMessaging& push() { return *_push; }
    AddressOpener& addressOpener() { return *_opener; }
    const std::string& dataDir() const { return _dataDir; }

    // Replaces the audio output (the window backend brings a real one).
    void UseAudioDevice(std::unique_ptr<AudioDevice> device);
    void UseDevice(std::unique_ptr<Device> device);
    // Advances the virtual audio device with the headless frames.
    void AttachTo(HeadlessBackend& backend);

  private:
    void ProvideAll();
    // The app going to the background and back (its window hidden or minimised, not only
    // another window taking the focus) is what app-open ads answer.
    void ForwardAppState(bool inBackground);

    Engine& _engine;
    Settings& _settings;
    std::string _dataDir;
    InstallationKeyFile _keyFile;
    DecodeLimits _decodeLimits;
    std::unique_ptr<PlayerPrefs> _prefs;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<Reachability> _reachability;
    std::unique_ptr<AudioDevice> _audio;
    std::unique_ptr<Device> _device;
    std::unique_ptr<ads::AdNetwork> _adNetwork;
    std::unique_ptr<analytics::AnalyticsClient> _analytics;
    std::unique_ptr<review::ReviewService> _review;
    std::unique_ptr<consent::ConsentInformation> _consent;
    std::unique_ptr<notify::LocalNotifications> _notifications;
    std::unique_ptr<push::PushMessaging> _push;
    bool _wentToBackground = false;
    ListenerId _pauseListener = 0;
    std::unique_ptr<AddressOpener> _opener;
    ListenerId _commitListener = 0;
    ListenerId _quitListener = 0;
};

}  // namespace orbitune
