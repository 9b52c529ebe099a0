#pragma once

#include "platform/Component.h"

#include <memory>
#include <optional>

namespace orbitune {

class MainThreadRelay;
namespace consent {
class ConsentForm;
class ConsentInformation;
struct FormError;
}  // namespace consent

// Runs the privacy-consent flow once per launch, before the first frame: refreshes the
// consent information and, while consent is required, shows the consent form, again
// after each dismissal. Ad loading does not wait for it.
class UserConcent : public Component {
  public:
    static constexpr const char* TestDeviceHashedId = "TEST-DEVICE-HASHED-ID";

    UserConcent();
    ~UserConcent() override;

    void Start() override;
    void OnDestroy() override;

    const std::shared_ptr<consent::ConsentForm>& consentForm() const { return _consentForm; }

  private:
    void OnConsentInfoUpdated(const std::optional<consent::FormError>& error);
    void LoadConsentForm();
    void OnConsentFormLoaded(std::shared_ptr<consent::ConsentForm> form,
                             const std::optional<consent::FormError>& error);
    void OnConsentFormDismissed(const std::optional<consent::FormError>& error);
    consent::ConsentInformation* Information() const;

    std::shared_ptr<consent::ConsentForm> _consentForm;
    std::unique_ptr<MainThreadRelay> _relay;
};

}  // namespace orbitune
