#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// Opens a promoted app's page in the device's browser. Only http and https addresses are
// opened; anything else (file:, javascript:, intent:, a bare word) is refused with a
// warning. In a window the address goes to SDL's URL opener, which starts the desktop's
// handler without a shell; headless it is only recorded and logged. Main thread.
class AddressOpener {
  public:
    enum class Mode { Record, System };

    explicit AddressOpener(Mode mode = Mode::Record) : _mode(mode) {}

    // True when the address was accepted (and, in a window, handed on).
    bool Open(const std::string& address);

    static bool IsAllowed(std::string_view address);

    // Every accepted address, oldest first.
    const std::vector<std::string>& opened() const { return _opened; }

  private:
    Mode _mode;
    std::vector<std::string> _opened;
};

}  // namespace orbitune
