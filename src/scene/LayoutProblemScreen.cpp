/*
 * Puts up a full-screen message when the interface's layout file could not be built. Show has
 * Describe turn the problems into text, folds that with Wrapped, keeps the result in _message and
 * lays it out under a title on an overlay canvas.
 */
#include "scene/LayoutProblemScreen.h"

#include "platform/Color.h"
#include "platform/GameObject.h"
#include "platform/ui/OverlayElements.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <sstream>

namespace orbitune {

using namespace OverlayElements;

namespace {

// Lists at most ShownProblems entries so the text stays bounded; two problems beyond that limit
// add the line "and 2 more (in the log)", while exactly the limit adds none.
std::string Describe(const std::vector<std::string>& problems, const std::string& layoutFile,
                     const std::string& dataDir) {
    std::string text = "Its layout file " + layoutFile + " could not be built:";
    const size_t shown = std::min(problems.size(), LayoutProblemScreen::ShownProblems);
    for (size_t i = 0; i < shown; ++i) {
        text += "\n- " + problems[i];
    }
    if (problems.size() > shown) {
        text += fmt::format("\n- and {} more (in the log)", problems.size() - shown);
    }
    text += "\n\nPlease report this problem.\nYour data folder:\n" +
            (dataDir.empty() ? std::string("(none)") : dataDir);
    return text;
}

}  // namespace

// Fills lines greedily, counting bytes; width must be above zero. With width 6, "ab cde fgh" gives
// "ab cde" (2 + 1 + 3 fits) and then "fgh". Runs of spaces shrink to one.
std::string LayoutProblemScreen::Wrapped(const std::string& text, size_t width) {
    std::string wrapped;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string current;
        for (std::string word; words >> word;) {
            // A word longer than a line, such as a folder path, is cut into full lines: with width
            // 4, "abcdefghij" gives "abcd" and "efgh", and "ij" goes on as an ordinary word.
            for (; word.size() > width; word.erase(0, width)) {
                if (!current.empty()) {
                    wrapped += current + "\n";
                    current.clear();
                }
                wrapped += word.substr(0, width) + "\n";
            }
            if (!current.empty() && current.size() + 1 + word.size() > width) {
                wrapped += current + "\n";
                current.clear();
            }
            current += (current.empty() || word.empty() ? "" : " ") + word;
        }
        // Also runs for an empty line, which keeps the blank lines between paragraphs.
        wrapped += current + "\n";
    }
    if (!wrapped.empty()) {
        wrapped.pop_back();
    }
    return wrapped;
}

void LayoutProblemScreen::Show(const std::vector<std::string>& problems,
                               const std::string& layoutFile, const std::string& dataDir) {
    _message = Wrapped(Describe(problems, layoutFile, dataDir), LineCharacters);
    MakeOverlayCanvas(gameObject(), SortingOrder);
    GameObject& sheet = Element("Sheet", gameObject(), {0.0f, 0.0f, 1.0f, 1.0f});
    // Opaque: the tunnel behind it would say the game is fine.
    Panel(sheet, Color::FromBytes(18, 20, 32), "");
    Label(Element("Title", sheet, {0.05f, 0.8f, 0.9f, 0.08f}), Title, 60.0f, Color::White(), true);
    Text& body = Label(Element("Message", sheet, {0.06f, 0.2f, 0.88f, 0.58f}), _message, 40.0f,
                       Color::FromBytes(220, 222, 232));
    body.alignment = TextAnchor::UpperLeft;
}

}  // namespace orbitune
