/*
 * Gives the ad code its own names for SDK events.
 */
#pragma once

#include "platform/SdkEvent.h"

namespace orbitune::ads {

using AdHandlerId = SdkHandlerId;
template <class... Args>
using AdEvent = SdkEvent<Args...>;

}  // namespace orbitune::ads
