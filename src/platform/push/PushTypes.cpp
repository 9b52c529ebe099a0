/*
 * Turns a dependency status into the text of its enumerator; the views point at string literals,
 * so they stay valid for the whole run.
 */
#include "platform/push/PushTypes.h"

namespace orbitune::push {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value cast in from outside the enumerators. With no default case above,
    // compilers can warn when a new enumerator is left out.
    return "UnavailableOther";
}

}  // namespace orbitune::push
