/*
 * Gives each consent status a printable name, returned as a view of a string literal that stays
 * valid throughout the run.
 */
#include "platform/consent/ConsentTypes.h"

namespace orbitune::consent {

std::string_view ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "Unknown";
        case ConsentStatus::NotRequired:
            return "NotRequired";
        case ConsentStatus::Required:
            return "Required";
        case ConsentStatus::Obtained:
            return "Obtained";
    }
    // Reached only by a value outside the enumerators.
    return "Unknown";
}

}  // namespace orbitune::consent
