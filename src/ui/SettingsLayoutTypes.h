#pragma once

namespace orbitune {

class Scene;
class UiLayoutBuilder;

// The layout's component types of the settings and the calibration pop-ups
// (SettingsPanel, SettingRow, CalibrationPanel) and their actions: "Settings.Open",
// "Settings.Close", "Calibration.Open", "Calibration.Close", "Calibration.Start",
// "Calibration.Finish", "Calibration.Apply".
void RegisterSettingsLayoutTypes(UiLayoutBuilder& builder, Scene& scene);

}  // namespace orbitune
