/*
 * Turns game happenings into analytics events and keeps the stored count of completed songs. Awake
 * claims the single instance, offers the object as the RunAnalytics role and looks up the client;
 * Start then initialises the client and sends the launch events. The senders work on their own
 * after that, checking for a client each time, so the game can call them without one. Song events
 * take the name from Loader at the moment of sending, so they must be sent while the song
 * concerned is still the current one.
 */
#include "services/AnalyticsController.h"

#include "content/Loader.h"
#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorSelector.h"

#include <fmt/format.h>

namespace orbitune {

using analytics::ProgressionStatus;

namespace {
// Compared with the count as it stood before the song being reported, hence one less than the
// number of the song that sets the milestone off.
constexpr int TwentyFivePercentCount = 5;
constexpr int FiftyPercentCount = 10;
}  // namespace

void AnalyticsController::Awake() {
    // A refused second instance leaves before taking the role or the client, so its _client stays
    // null.
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    ProvideRole<RunAnalytics>(engine(), this);
    _client = engine().Get<analytics::AnalyticsClient>();
    if (!_client) {
        Log::Warning("No analytics client: analytics events are logged only");
    }
}

void AnalyticsController::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
    WithdrawRole<RunAnalytics>(engine(), this);
}

// The launch events: the first launch once per installation, the app open every time.
void AnalyticsController::Start() {
    // Start may still be called on a refused instance; without this check it could mark the first
    // launch as sent while having no client to send it.
    if (Instance != this) {
        return;
    }
    // Comes before the launch events so that the client has been initialised when they reach it.
    InitializeClient();
    PlayerPrefs* prefs = Prefs();
    // Only the presence of the key matters, not its value. Without a preference store the first
    // launch cannot be told from later ones, so that event is skipped and the app open is still
    // sent.
    if (prefs && !prefs->HasKey(PrefKeys::IsFirstTime)) {
        SendFirstTimeOpenEvent();
        WritePref(*prefs, PrefKeys::IsFirstTime, "true");
    }
    SendAppOpenEvent();
}

// Can run more than once in a session: from Start, and again for each answer about tracking
// authorisation.
void AnalyticsController::InitializeClient() {
    if (_client) {
        _client->Initialize();
    }
}

void AnalyticsController::TrackingAuthorizationNotDetermined() {
    InitializeClient();
}

void AnalyticsController::TrackingAuthorizationRestricted() {
    InitializeClient();
}

void AnalyticsController::TrackingAuthorizationDenied() {
    InitializeClient();
}

void AnalyticsController::TrackingAuthorizationAuthorized() {
    InitializeClient();
}

PlayerPrefs* AnalyticsController::Prefs() const {
    return engine().Get<PlayerPrefs>();
}

// Read once per event, when it is sent.
std::string AnalyticsController::CurrentSongName() const {
    return Loader::CurrentSongName();
}

// --- launch ---------------------------------------------------------------------------

void AnalyticsController::SendFirstTimeOpenEvent() {
    Log::Info("Sending First Time Open Event");
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Start, "FirstTimeOpen", "1");
    }
}

void AnalyticsController::SendAppOpenEvent() {
    Log::Info("Sending App Open Event.");
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Start, "AppOpen", "1");
    }
}

// --- songs ----------------------------------------------------------------------------

void AnalyticsController::SendSongStartEvent() {
    // Taken once into a local, so the event and the log line name the same song.
    std::string name = CurrentSongName();
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Start, "Song Name", name);
    }
    Log::Info("Sending Song Start Event with name " + name);
}

void AnalyticsController::SendSongCompleteEvent() {
    std::string name = CurrentSongName();
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Complete, "Song Name", name);
    }
    Log::Info("Sending Song Complete Event with name " + name);
    // Counts even when there is no client. A stored 4 becomes 5 and sends nothing; the next song
    // reads 5, stores 6 and sends "25". Testing for equality keeps later songs from repeating the
    // milestone.
    int completedBefore = GetAndIncreaseLevelCounter();
    if (completedBefore == TwentyFivePercentCount) {
        SendPercentageFinishEvent("25");
    } else if (completedBefore == FiftyPercentCount) {
        SendPercentageFinishEvent("50");
    }
}

void AnalyticsController::SendPercentageFinishEvent(const std::string& percentage) {
    Log::Info("Sending Percentage finish event with " + percentage);
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Complete, "Percentage", percentage);
    }
}

// Uses the Complete status but leaves the song counter alone, so a partly played song never brings
// a milestone closer.
void AnalyticsController::SendSongCompletionEvent(float completionAmount) {
    std::string name = CurrentSongName();
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Complete, "Song Name Completion", name,
                                     CompletionText(completionAmount));
    }
    Log::Info("Sending Song Complete Event with name " + name);
}

void AnalyticsController::SendFailedEvent() {
    std::string name = CurrentSongName();
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Fail, "Song Name", name);
    }
    Log::Info("Sending Song Failed Event with name " + name);
}

void AnalyticsController::SendExitLevel() {
    // Read ahead of the client check, so a ColorSelector must exist even when nothing will be
    // sent.
    int colorSet = ColorSelector::Instance->currentColorSetIndex;
    if (_client) {
        // The index goes through float and is written like a completion amount, so 3 is sent as
        // "3".
        _client->AddProgressionEvent(ProgressionStatus::Fail, EventExitLevel, CurrentSongName(),
                                     fmt::format("{}", static_cast<float>(colorSet)));
    }
}

int AnalyticsController::GetAndIncreaseLevelCounter() {
    PlayerPrefs* prefs = Prefs();
    if (!prefs) {
        // Zero matches no milestone, so without a store songs are neither counted nor rewarded
        // with a percentage event.
        return 0;
    }
    int32_t completed = ReadPref(*prefs, PrefKeys::SongCounter);
    WritePref(*prefs, PrefKeys::SongCounter, completed + 1);
    return completed;
}

std::string AnalyticsController::CompletionText(float completionAmount) {
    // The shortest text that reads back as the same float, never in exponent form for
    // these amounts and never with a locale's separator.
    return fmt::format("{}", completionAmount);
}

// --- purchases and ads ----------------------------------------------------------------

void AnalyticsController::SendBoughtBallWithCoins(int ballIndex) {
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Complete, EventBoughtBallCoins, ballIndex);
    }
}

void AnalyticsController::SendBoughtBallWithAds(int ballIndex) {
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Complete, EventBoughtBallAds, ballIndex);
    }
}

void AnalyticsController::SendAdImpressionEvent(const std::string& adType) {
    Log::Info("Sending Ad Impression Event with type of " + adType);
    if (_client) {
        _client->AddProgressionEvent(ProgressionStatus::Complete, "AD_IMPRESSION", adType);
    }
}

int32_t AnalyticsController::TruncateTo32Bits(int64_t amount) {
    // The step through uint32_t keeps the value modulo 2^32. Amounts within the int32_t range,
    // negative ones included, come out unchanged; 4294967297 becomes 1 and 3000000000 becomes
    // -1294967296.
    return static_cast<int32_t>(static_cast<uint32_t>(amount));
}

void AnalyticsController::SendAdRevenueEvent(int64_t amount, const std::string& itemType,
                                             const std::string& precision) {
    // Cut down before logging, so the log shows the amount the client gets. The precision appears
    // in the log only and is not part of the event.
    int32_t truncated = TruncateTo32Bits(amount);
    Log::Info(fmt::format(
        "Sending Business event with data amount : {0} and itemType : {1} with precision of {2}",
        truncated, itemType, precision));
    if (_client) {
        _client->AddBusinessEvent("USD", truncated, "ADS", itemType, "AD");
    }
}

void AnalyticsController::SendColorsFinished() {
    // Reserved: the identifier is kept for dashboards, nothing is sent yet.
}

}  // namespace orbitune
