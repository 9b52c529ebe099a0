#pragma once

#include "platform/EditorUi.h"

#include <map>
#include <string>

namespace orbitune {

// The tool controls drawn with Dear ImGui, inside the frame an ImGuiOverlay opened. It can
// also keep where each control was drawn (window pixels), so that a script driving the
// window from outside knows where to click.
class ImGuiEditorUi : public EditorUi {
  public:
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    // The game's strip at the window's left: the panel takes the rest beside it when that
    // is wide enough, else it lies over the game's lower part (collapsed with its arrow).
    // Laid out again whenever the window's size changes.
    void SetGameWidth(float width) { _gameWidth = width; }
    static constexpr float MinPanelWidth = 420.0f;
    // Writes {"label": [x, y, width, height], ...} to path whenever the controls moved.
    void WriteControlsTo(std::string path) { _controlsPath = std::move(path); }

    bool BeginPanel(const char* title) override;
    void EndPanel() override;
    bool Section(const char* label, bool openAtFirst) override;
    void Text(const std::string& text) override;
    void SameLine() override;
    bool Button(const char* label) override;
    bool Checkbox(const char* label, bool& value) override;
    bool InputText(const char* label, std::string& text) override;
    void OutputText(const char* label, const std::string& text) override;
    bool InputInt(const char* label, int32_t& value) override;
    bool InputFloat(const char* label, float& value) override;
    bool Slider(const char* label, double& value, double min, double max,
                const char* format) override;
    void Table(const char* id, std::span<const char* const> headers, int rowCount,
               const std::function<void(int row)>& drawRow) override;
    void NextCell() override;
    void ProgressBar(float fraction, const std::string& text) override;
    bool Shortcut(EditorShortcut shortcut) override;

  private:
    // Keeps the rectangle of the control just drawn.
    void Remember(const char* label);
    void WriteControls();

    Rect PanelPlace(float windowWidth, float windowHeight) const;

    float _gameWidth = 0.0f;
    float _laidOutWidth = -1.0f;
    float _laidOutHeight = -1.0f;
    std::string _controlsPath;
    std::map<std::string, Rect> _controls;
    std::map<std::string, Rect> _written;
    int _row = -1;  // the table row being drawn, -1 outside a table
};

}  // namespace orbitune
