#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// Opens a promoted app's page in the device's browser. Only http and https addresses are
// opened; anything else (file:, javascript:, intent:, a bare word) is refused with a
// warning. With a system opener (the window backend hands SDL's URL opener, which starts
// the desktop's handler without a shell) the address goes there; without one (headless)
// it is only recorded and logged. Main thread.
class AddressOpener {
  public:
    // Opens the address; false with the reason in `error`.
    using SystemOpener = std::function<bool(const std::string& address, std::string& error)>;

    explicit AddressOpener(SystemOpener system = nullptr) : _system(std::move(system)) {}

    // True when the address was accepted (and, in a window, handed on).
    bool Open(const std::string& address);

    static bool IsAllowed(std::string_view address);

    // Every accepted address, oldest first.
    const std::vector<std::string>& opened() const { return _opened; }

  private:
    SystemOpener _system;
    std::vector<std::string> _opened;
};

}  // namespace orbitune
