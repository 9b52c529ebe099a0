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

    // The panel's place and size when first shown, in window pixels.
    void SetPanelPlace(float x, float y, float width, float height);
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
    bool Shortcut(EditorShortcut shortcut) override;

  private:
    // Keeps the rectangle of the control just drawn.
    void Remember(const char* label);
    void WriteControls();

    Rect _panel{0, 0, 420, 900};
    std::string _controlsPath;
    std::map<std::string, Rect> _controls;
    std::map<std::string, Rect> _written;
    int _row = -1;  // the table row being drawn, -1 outside a table
};

}  // namespace orbitune
