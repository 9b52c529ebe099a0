#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

namespace orbitune {

class Text;

// What the window shows when the game's screens cannot be built from their layout file:
// a full screen over the tunnel saying what was wrong and where the player's data is, so
// the problem can be reported. Nothing under it takes the pointer.
class LayoutProblemScreen : public Component {
  public:
    static constexpr int SortingOrder = 2000;
    static constexpr const char* Title = "Orbitune cannot show its screens";
    // Problems listed on screen; the rest are in the log.
    static constexpr size_t ShownProblems = 3;
    static constexpr size_t LineCharacters = 44;

    // Builds the screen on this object, naming the layout file, its problems and the data
    // folder.
    void Show(const std::vector<std::string>& problems, const std::string& layoutFile,
              const std::string& dataDir);

    // The text under the title, as shown (line breaks included).
    const std::string& message() const { return _message; }

    // Word-wrapped to lines of at most `width` characters; a longer word (a path) is cut.
    static std::string Wrapped(const std::string& text, size_t width);

  private:
    std::string _message;
};

}  // namespace orbitune
