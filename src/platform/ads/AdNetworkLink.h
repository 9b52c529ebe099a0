#pragma once

#include <mutex>

namespace orbitune::ads {

class AdNetwork;

// How an ad reaches the network that made it. Ads may outlive the network (a manager
// drops its handles after the app has torn the network down); the network clears the
// pointer under the lock before it stops, so an ad never calls into a dead network.
struct AdNetworkLink {
    std::mutex mutex;
    AdNetwork* network = nullptr;

    template <class F>
    void With(F&& use) {
        std::lock_guard lock(mutex);
        if (network) {
            use(*network);
        }
    }
};

}  // namespace orbitune::ads
