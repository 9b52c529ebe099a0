#pragma once

#include <string>
#include <string_view>
#include <vector>

// Plain values exchanged with the consent service.
namespace orbitune::consent {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
std::string_view ConsentStatusName(ConsentStatus status);

// Where the service pretends the device is, for devices listed as test devices.
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

// What the player chose on the form.
enum class ConsentChoice { None, Consented, Refused };

}  // namespace orbitune::consent
