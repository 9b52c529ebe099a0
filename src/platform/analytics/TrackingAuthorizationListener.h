#pragma once

namespace orbitune::analytics {

// What the platform reports about the player's tracking authorisation. The analytics
// client is started from whichever answer arrives.
class TrackingAuthorizationListener {
  public:
    virtual ~TrackingAuthorizationListener() = default;
    virtual void TrackingAuthorizationNotDetermined() = 0;
    virtual void TrackingAuthorizationRestricted() = 0;
    virtual void TrackingAuthorizationDenied() = 0;
    virtual void TrackingAuthorizationAuthorized() = 0;
};

}  // namespace orbitune::analytics
