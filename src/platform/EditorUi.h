#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace orbitune {

// Tool controls drawn over the running game, described afresh every frame (immediate
// mode): a control returns true in the frame the user changed or pressed it. The window
// backend draws them with Dear ImGui; a test provides its own to press controls by label.
// Labels are unique within a panel; text after "##" is not shown, only told apart.
//
//   if (ui.BeginPanel("Level editor")) {
//       if (ui.Button("Save")) { ... }
//   }
//   ui.EndPanel();  // always, as with BeginPanel's false
// The editor's keyboard shortcuts, each told by the window's own key handling.
enum class EditorShortcut {
    Undo,         // Ctrl+Z
    Redo,         // Ctrl+Shift+Z or Ctrl+Y
    SeekBack,     // Page Up
    SeekForward,  // Page Down
};

class EditorUi {
  public:
    virtual ~EditorUi() = default;

    // False while the panel is collapsed: skip its controls (still call EndPanel).
    virtual bool BeginPanel(const char* title) = 0;
    virtual void EndPanel() = 0;

    // A header that opens and closes the controls under it; true while open.
    virtual bool Section(const char* label, bool openAtFirst) = 0;
    virtual void Text(const std::string& text) = 0;
    // The next control goes on the same line as the last one.
    virtual void SameLine() = 0;

    virtual bool Button(const char* label) = 0;
    virtual bool Checkbox(const char* label, bool& value) = 0;
    virtual bool InputText(const char* label, std::string& text) = 0;
    // A read-only text box the user can select and copy from.
    virtual void OutputText(const char* label, const std::string& text) = 0;
    virtual bool InputInt(const char* label, int32_t& value) = 0;
    virtual bool InputFloat(const char* label, float& value) = 0;
    // A slider from min to max; shown with `format` (printf style).
    virtual bool Slider(const char* label, double& value, double min, double max,
                        const char* format) = 0;

    // A table of rowCount rows under the given column headers. drawRow(row) describes one
    // row's cells, each opened with NextCell(); rows out of sight may be skipped.
    virtual void Table(const char* id, std::span<const char* const> headers, int rowCount,
                       const std::function<void(int row)>& drawRow) = 0;
    virtual void NextCell() = 0;
    // A bar filled to `fraction` (0 to 1) with `text` over it.
    virtual void ProgressBar(float fraction, const std::string& text) = 0;

    // True in the frame the shortcut's keys went down (not while typing into a box).
    virtual bool Shortcut(EditorShortcut shortcut) = 0;
};

}  // namespace orbitune
