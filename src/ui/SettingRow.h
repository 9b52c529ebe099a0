#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

namespace orbitune {

class Button;
class Text;

// One line of the settings pop-up: a player setting, its value as the player reads it,
// and the buttons that step it down and up (one button that flips it, for a switch). A
// change is applied and stored at once.
class SettingRow : public Component {
  public:
    enum class Format { Percent, Milliseconds, Sensitivity, Switch, Samples };

    // Layout-set.
    std::string key;
    Format format = Format::Percent;
    double step = 0.1;
    // Values to step through instead of a steady step (the samples per pixel); a value
    // above `largestChoice` is skipped.
    std::vector<double> choices;
    double largestChoice = 1e9;
    Button* minusButton = nullptr;
    // The row's own children; the switch of a Switch row is its plus button.
    Button* plusButton = nullptr;
    Text* valueText = nullptr;

    // Steps the value down (-1) or up (+1), within its range; a switch flips.
    void Step(int direction);
    // Shows the value stored now.
    void Refresh();
    double value() const;
    // The value as the row shows it ("80%", "+45 ms", "1.5x", "ON", "4x").
    std::string Describe(double value) const;

    void Awake() override;
    void OnEnable() override { Refresh(); }

  private:
    double Next(double current, int direction) const;
    double NextChoice(double current, int direction) const;
    double SensitivityUnit() const;
};

}  // namespace orbitune
