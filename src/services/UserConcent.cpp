/*
 * Drives the consent form as a chain of callbacks: Start refreshes the consent information, an
 * available form is loaded, and it is shown if consent is required. Dismissing it loads a form
 * again, so the chain repeats until the status is no longer Required or a step reports an error.
 */
#include "services/UserConcent.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/consent/ConsentInformation.h"
#include "services/MainThreadRelay.h"

namespace orbitune {

UserConcent::UserConcent() = default;
UserConcent::~UserConcent() = default;

consent::ConsentInformation* UserConcent::Information() const {
    return engine().Get<consent::ConsentInformation>();
}

void UserConcent::Start() {
    consent::ConsentInformation* information = Information();
    if (!information) {
        Log::Warning("No consent service: the consent form is off");
        return;
    }
    // Created only when the service exists. Without it the chain never starts, which is why the
    // later steps use _relay and Information() without a null check.
    _relay = std::make_unique<MainThreadRelay>(engine().dispatcher());
    consent::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugSettings.debugGeography = consent::DebugGeography::Disabled;
    parameters.debugSettings.testDeviceHashedIds = {TestDeviceHashedId};
    information->Update(parameters, _relay->Guard([this](std::optional<consent::FormError> error) {
        OnConsentInfoUpdated(error);
    }));
}

void UserConcent::OnDestroy() {
    _relay.reset();
}

void UserConcent::OnConsentInfoUpdated(const std::optional<consent::FormError>& error) {
    if (error) {
        Log::Error(error->message);
        return;
    }
    if (Information()->IsConsentFormAvailable()) {
        LoadConsentForm();
    }
}

void UserConcent::LoadConsentForm() {
    Information()->LoadForm(_relay->Guard([this](std::shared_ptr<consent::ConsentForm> form,
                                                 std::optional<consent::FormError> error) {
        OnConsentFormLoaded(std::move(form), error);
    }));
}

void UserConcent::OnConsentFormLoaded(std::shared_ptr<consent::ConsentForm> form,
                                      const std::optional<consent::FormError>& error) {
    if (error) {
        Log::Error(error->message);
        return;
    }
    // Held in the member so the form outlives this call while it is on screen.
    _consentForm = std::move(form);
    if (Information()->consentStatus() == consent::ConsentStatus::Required) {
        _consentForm->Show(_relay->Guard([this](std::optional<consent::FormError> dismissed) {
            OnConsentFormDismissed(dismissed);
        }));
    }
}

void UserConcent::OnConsentFormDismissed(const std::optional<consent::FormError>& error) {
    if (error) {
        Log::Error(error->message);
        return;
    }
    // The status is read again after this load: still Required shows the new form, while any other
    // value leaves it loaded but not shown.
    LoadConsentForm();
}

}  // namespace orbitune
