/*
 * Turns importance into desktop urgency by thresholds: 4 and up Critical, 3 Normal, lower values
 * Low.
 */
#include "platform/notify/NotificationTypes.h"

namespace orbitune::notify {

Urgency UrgencyFor(int importance) {
    if (importance >= Importance::High) {
        return Urgency::Critical;
    }
    return importance >= Importance::Default ? Urgency::Normal : Urgency::Low;
}

}  // namespace orbitune::notify
