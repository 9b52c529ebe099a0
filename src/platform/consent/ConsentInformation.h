#pragma once

#include "platform/MainThreadDispatcher.h"
#include "platform/consent/ConsentTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbitune::consent {

class ConsentForm;

struct ConsentOptions {
    // Whether the player is in a region whose law requires consent before personalised
    // ads: "required" or "not-required". Anything else makes every update fail.
    std::string region = "not-required";
    // Where the player's choice is kept (a small JSON file); empty keeps it in memory.
    std::string choicePath;
    // This device's id as the debug settings list test devices.
    std::string deviceHashedId;
};

// The privacy-consent service: updates the consent information for the player's region,
// loads the consent form and shows it over the game (ConsentFormView draws it). The
// player's choice is kept in the data directory and survives restarts. Callbacks run on
// the main thread at a later frame, as the phone SDKs call them.
//
// The ad network reads CanRequestPersonalizedAds from its own thread: requests made
// without consent where consent is required ask for non-personalised ads.
class ConsentInformation {
  public:
    using UpdateCallback = std::function<void(std::optional<FormError>)>;
    using LoadCallback =
        std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;
    using DismissCallback = std::function<void(std::optional<FormError>)>;

    ConsentInformation(MainThreadDispatcher& mainThread, ConsentOptions options);
    ~ConsentInformation();
    ConsentInformation(const ConsentInformation&) = delete;
    ConsentInformation& operator=(const ConsentInformation&) = delete;

    void Update(const ConsentRequestParameters& parameters, UpdateCallback onDone);
    ConsentStatus consentStatus() const { return _status; }
    bool IsConsentFormAvailable() const { return _formAvailable; }
    void LoadForm(LoadCallback onLoaded);

    // Any thread.
    bool CanRequestPersonalizedAds() const { return _personalized.load(); }
    ConsentChoice choice() const { return _choice; }

    // The form on screen, for ConsentFormView; the player's answers.
    bool formShown() const { return _shown != nullptr; }
    void Consent() { Answer(ConsentChoice::Consented); }
    void Refuse() { Answer(ConsentChoice::Refused); }
    // Closes the form without an answer (the back key).
    void DismissForm();

  private:
    friend class ConsentForm;
    void Show(std::shared_ptr<ConsentForm> form, DismissCallback onDismissed);
    void Answer(ConsentChoice choice);
    void CloseForm(std::optional<FormError> error);
    bool RegionRequiresConsent(const ConsentRequestParameters& parameters, bool& known) const;
    ConsentStatus StatusFor(bool required) const;
    void RefreshPersonalized();
    void LoadChoice();
    bool SaveChoice(std::string& error) const;
    void Later(std::function<void()> work);

    MainThreadDispatcher& _mainThread;
    ConsentOptions _options;
    std::shared_ptr<bool> _alive;
    ConsentStatus _status = ConsentStatus::Unknown;
    bool _required = false;
    bool _formAvailable = false;
    ConsentChoice _choice = ConsentChoice::None;
    std::atomic<bool> _personalized{false};
    std::shared_ptr<ConsentForm> _shown;
    DismissCallback _onDismissed;
};

// One loaded consent form. Show puts it on screen; `onDismissed` runs when it goes away,
// with an error when it could not be shown.
class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
  public:
    explicit ConsentForm(ConsentInformation& owner) : _owner(&owner) {}
    void Show(ConsentInformation::DismissCallback onDismissed);

  private:
    ConsentInformation* _owner;
};

}  // namespace orbitune::consent
