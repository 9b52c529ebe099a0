/*
 * Turns presses on a row's two buttons into stored settings and keeps its text in line with them.
 * A press runs Step, which finds the setting by key, takes the next value from Next, clamps it to
 * the setting's range, passes it to PlayerSetup and redraws. Without a PlayerSetup the row shows
 * the setting's default and a press only logs a warning.
 */
#include "ui/SettingRow.h"

#include "data/PlayerSettings.h"
#include "gameplay/PlayerSetup.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// Steps of 0.1 added up drift (0.7 + 0.1 is 0.7999...); the stored value stays on the
// step's grid.
double OnGrid(double value, double step) {
    // Rounds to whole steps and scales back: 0.7999 with step 0.1 rounds to 8 steps, so 0.8. A
    // step of zero or less has no grid and must not be divided by.
    return step > 0.0 ? std::round(value / step) * step : value;
}

}  // namespace

// The buttons are the row's own children and go with it, so the listeners need no removal.
void SettingRow::Awake() {
    if (minusButton) {
        minusButton->onClick.AddListener([this] { Step(-1); });
    }
    if (plusButton) {
        plusButton->onClick.AddListener([this] { Step(+1); });
    }
}

double SettingRow::value() const {
    const SettingSpec* field = PlayerSettings::FindField(key);
    if (!field) {
        return 0.0;
    }
    if (PlayerSetup* setup = PlayerSetup::Instance) {
        return setup->settings().Get(*field);
    }
    return PlayerSettings::DefaultOf(*field);
}

void SettingRow::Step(int direction) {
    const SettingSpec* field = PlayerSettings::FindField(key);
    PlayerSetup* setup = PlayerSetup::Instance;
    if (!field || !setup) {
        Log::Warning("Settings: no player setting \"" + key + "\" to change");
        return;
    }
    const double next = Next(value(), direction);
    // Next knows nothing of the range, so the clamp has to sit here. After a refusal the row still
    // refreshes and shows what is stored, not what was asked for.
    if (auto error = setup->Change(*field, std::clamp(next, field->min, field->max))) {
        Log::Warning("Settings: " + *error);
    }
    Refresh();
}

double SettingRow::Next(double current, int direction) const {
    if (format == Format::Switch) {
        return current != 0.0 ? 0.0 : 1.0;
    }
    if (!choices.empty()) {
        return NextChoice(current, direction);
    }
    return OnGrid(current + step * direction, step);
}

double SettingRow::NextChoice(double current, int direction) const {
    std::vector<double> offered;
    std::copy_if(choices.begin(), choices.end(), std::back_inserter(offered),
                 [this](double choice) { return choice <= largestChoice; });
    if (offered.empty()) {
        return current;
    }
    // The match is exact. A current value that is not offered, such as one above largestChoice,
    // goes to the first offered choice in either direction.
    auto at = std::find(offered.begin(), offered.end(), current);
    if (at == offered.end()) {
        return offered.front();
    }
    // Signed on purpose: stepping down from the first choice gives -1, which the clamp turns into
    // 0. The ends hold instead of wrapping round.
    const auto index = static_cast<long>(at - offered.begin()) + direction;
    return offered[static_cast<size_t>(
        std::clamp(index, 0L, static_cast<long>(offered.size()) - 1))];
}

// A sensitivity is shown as a multiple of its default.
double SettingRow::SensitivityUnit() const {
    const SettingSpec* field = PlayerSettings::FindField(key);
    // An unknown key or a default of zero or less falls back to 1, so Describe can divide by the
    // result.
    const double unit = field ? PlayerSettings::DefaultOf(*field) : 0.0;
    return unit > 0.0 ? unit : 1.0;
}

std::string SettingRow::Describe(double shown) const {
    switch (format) {
        case Format::Percent:
            return fmt::format("{}%", std::lround(shown * 100.0));
        case Format::Milliseconds: {
            const long ms = std::lround(shown);
            return ms > 0 ? fmt::format("+{} ms", ms) : fmt::format("{} ms", ms);
        }
        case Format::Sensitivity:
            return fmt::format("{:.1f}x", shown / SensitivityUnit());
        case Format::Switch:
            return shown != 0.0 ? "ON" : "OFF";
        case Format::Samples:
            if (shown < 0.0) {
                return "AUTO";
            }
            return shown == 0.0 ? "OFF" : fmt::format("{}x", std::lround(shown));
    }
    return {};
}

void SettingRow::Refresh() {
    if (valueText) {
        valueText->text = Describe(value());
    }
}

}  // namespace orbitune
