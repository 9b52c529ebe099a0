/*
 * Teaches the layout builder the settings and calibration pop-ups: how to fill their components
 * from layout data, and which actions their buttons can name. RegisterSettingsLayoutTypes is the
 * entry point and must run before a layout using these names is built. The configure functions run
 * per component and link it to its parts; the actions capture nothing and find their pop-up when
 * they are triggered.
 */
#include "ui/SettingsLayoutTypes.h"

#include "data/PlayerSettings.h"
#include "data/Screens.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CalibrationPanel.h"
#include "ui/SettingRow.h"
#include "ui/SettingsPanel.h"
#include "ui/UiLayoutBuilder.h"
#include "ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <map>

namespace orbitune {
namespace {

using Context = UiLayoutBuilder::Context;

// Names match exactly and in lower case; any other text gives nullopt, which ConfigureRow reports.
// A new format needs an entry here and in that error text.
std::optional<SettingRow::Format> ParseFormat(const std::string& name) {
    static const std::map<std::string, SettingRow::Format> kFormats{
        {"percent", SettingRow::Format::Percent},
        {"milliseconds", SettingRow::Format::Milliseconds},
        {"sensitivity", SettingRow::Format::Sensitivity},
        {"switch", SettingRow::Format::Switch},
        {"samples", SettingRow::Format::Samples},
    };
    auto it = kFormats.find(name);
    return it == kFormats.end() ? std::nullopt : std::optional(it->second);
}

void ConfigureRow(SettingRow& row, Context& ctx) {
    row.key = ctx.String("key");
    if (!PlayerSettings::FindField(row.key)) {
        ctx.Error("SettingRow.key \"" + row.key + "\" is not a player setting");
    }
    const std::string format = ctx.String("format");
    if (auto parsed = ParseFormat(format)) {
        row.format = *parsed;
    } else {
        ctx.Error("SettingRow.format \"" + format +
                  "\" is not one of percent, milliseconds, sensitivity, switch, samples");
    }
    // The row's own step is passed as the default, so a layout that leaves it out keeps 0.1.
    row.step = ctx.Number("step", row.step);
    // Without choices in the layout the list stays empty, and the row then moves by its steady
    // step. A non-empty list takes precedence over step in SettingRow::Next.
    if (const nlohmann::json* choices = ctx.Raw("choices")) {
        if (!choices->is_array()) {
            ctx.Error("SettingRow.choices must be a list of numbers");
        } else {
            for (const nlohmann::json& choice : *choices) {
                if (!choice.is_number()) {
                    ctx.Error("SettingRow.choices must be a list of numbers");
                    // Stops at the first element that is not a number, so a list with several bad
                    // ones gives one error. Numbers read before it are already in the row.
                    break;
                }
                row.choices.push_back(choice.get<double>());
            }
        }
    }
    // The format must be parsed before this point, since it decides whether a minus button is
    // demanded: a switch flips with its plus button alone.
    const bool isSwitch = row.format == SettingRow::Format::Switch;
    row.minusButton = ctx.ComponentAt<Button>("minusButton", !isSwitch);
    row.plusButton = ctx.ComponentAt<Button>("plusButton");
    row.valueText = ctx.ComponentAt<Text>("valueText");
}

// Gives null when there is no ViewController, so the callers test the result and a click then does
// nothing.
template <class T>
T* FindPopUp(PopUp popUp) {
    ViewController* view = ViewController::Instance;
    return view ? view->GetPopUp<T>(popUp) : nullptr;
}

void RegisterActions(UiLayoutBuilder& builder) {
    builder.RegisterAction("Settings.Open",
                           [] { SettingsPanel::ShowOver(PopUp::SettingsPopUp, true); });
    builder.RegisterAction("Settings.Close",
                           [] { SettingsPanel::ShowOver(PopUp::SettingsPopUp, false); });
    // The settings pop-up is closed first, so the calibration replaces it instead of opening on
    // top of it.
    builder.RegisterAction("Calibration.Open", [] {
        SettingsPanel::ShowOver(PopUp::SettingsPopUp, false);
        SettingsPanel::ShowOver(PopUp::CalibrationPopUp, true);
    });
    // This and the following calibration actions go through the panel's own methods rather than
    // ShowOver, so the panel itself handles the change of its state.
    builder.RegisterAction("Calibration.Close", [] {
        if (auto* calibration = FindPopUp<CalibrationPanel>(PopUp::CalibrationPopUp)) {
            calibration->Close();
        }
    });
    builder.RegisterAction("Calibration.Start", [] {
        if (auto* calibration = FindPopUp<CalibrationPanel>(PopUp::CalibrationPopUp)) {
            calibration->StartTaps();
        }
    });
    builder.RegisterAction("Calibration.Finish", [] {
        if (auto* calibration = FindPopUp<CalibrationPanel>(PopUp::CalibrationPopUp)) {
            calibration->FinishTaps();
        }
    });
    builder.RegisterAction("Calibration.Apply", [] {
        if (auto* calibration = FindPopUp<CalibrationPanel>(PopUp::CalibrationPopUp)) {
            calibration->ApplyEstimate();
        }
    });
}

}  // namespace

void RegisterSettingsLayoutTypes(UiLayoutBuilder& builder, Scene&) {
    builder.RegisterComponent<SettingRow>("SettingRow", ConfigureRow);
    builder.RegisterComponent<SettingsPanel>(
        "SettingsPanel", [](SettingsPanel& panel, Context& ctx) {
            // The pop-up type is fixed in code rather than read from the layout; it is the same
            // value the Settings actions pass to ShowOver.
            panel.popUpType = PopUp::SettingsPopUp;
            panel.background = ctx.Object("background");
            panel.animationPanel = ctx.Object("animationPanel");
            panel.rows = ctx.ComponentList<SettingRow>("rows");
            // The false marks these two rows as optional, so a layout may leave them out. The
            // setting is taken from the multisampling row only when that row exists, which keeps a
            // missing one from being dereferenced.
            panel.fullscreenRow = ctx.Object("fullscreenRow", false);
            panel.multisamplingRow = ctx.Object("multisamplingRow", false);
            if (panel.multisamplingRow) {
                panel.multisamplingSetting = panel.multisamplingRow->GetComponent<SettingRow>();
            }
        });
    builder.RegisterComponent<CalibrationPanel>(
        "CalibrationPanel", [](CalibrationPanel& panel, Context& ctx) {
            panel.popUpType = PopUp::CalibrationPopUp;
            panel.background = ctx.Object("background");
            panel.animationPanel = ctx.Object("animationPanel");
            // The three groups are separate objects, so the panel can show each stage of the
            // calibration by itself. Unlike the optional rows above, no part here is passed false.
            panel.readyGroup = ctx.Object("readyGroup");
            panel.collectingGroup = ctx.Object("collectingGroup");
            panel.resultGroup = ctx.Object("resultGroup");
            panel.tapCountText = ctx.ComponentAt<Text>("tapCountText");
            panel.resultText = ctx.ComponentAt<Text>("resultText");
            panel.detailText = ctx.ComponentAt<Text>("detailText");
            panel.applyButton = ctx.Object("applyButton");
            panel.tapPad = ctx.ComponentAt<RectTransform>("tapPad");
        });
    RegisterActions(builder);
}

}  // namespace orbitune
