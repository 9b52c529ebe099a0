/*
 * Draws an editor panel through Dear ImGui's immediate mode, where each call both shows a control
 * and reports what the user did to it. BeginPanel empties the record of control places, the
 * controls drawn next add their rectangles through Remember, and EndPanel writes the record out if
 * it differs from the last one written. Table sets the current row around each row callback, so
 * that controls with the same label in different rows keep separate entries. Without a path for
 * the record, that bookkeeping is skipped.
 */
#include "platform/imgui/ImGuiEditorUi.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orbitune {

namespace {

constexpr float TableHeight = 260.0f;

}  // namespace

// With a game 540 wide, a 1280 by 960 window leaves 736 beside it, so the panel gets x 544, width
// 736 and the full height. A 900 wide window leaves 356, below MinPanelWidth, so the panel spans
// the width from y 384 down, 576 high.
ImGuiEditorUi::Rect ImGuiEditorUi::PanelPlace(float windowWidth, float windowHeight) const {
    constexpr float gap = 4.0f;
    if (windowWidth - _gameWidth - gap >= MinPanelWidth) {
        return {_gameWidth + gap, 0.0f, windowWidth - _gameWidth - gap, windowHeight};
    }
    const float top = windowHeight * 0.4f;
    return {0.0f, top, windowWidth, windowHeight - top};
}

bool ImGuiEditorUi::BeginPanel(const char* title) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The stored size starts at -1, so the first call places the panel. Later calls do so only
    // after a resize, which leaves the user free to move the panel in between.
    if (display.x != _laidOutWidth || display.y != _laidOutHeight) {
        _laidOutWidth = display.x;
        _laidOutHeight = display.y;
        const Rect place = PanelPlace(display.x, display.y);
        ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(place.width, place.height), ImGuiCond_Always);
    }
    ImGui::SetNextWindowBgAlpha(0.92f);
    _controls.clear();
    return ImGui::Begin(title);
}

// ImGui wants End after Begin even when Begin returned false for a collapsed panel, so this has to
// be called whatever BeginPanel returned.
void ImGuiEditorUi::EndPanel() {
    ImGui::End();
    WriteControls();
}

bool ImGuiEditorUi::Section(const char* label, bool openAtFirst) {
    const bool open =
        ImGui::CollapsingHeader(label, openAtFirst ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    // Remember reads the rectangle of ImGui's last item, so it must directly follow the control it
    // belongs to, here and in the methods below.
    Remember(label);
    return open;
}

void ImGuiEditorUi::Text(const std::string& text) {
    // Long lines (the status, a question) wrap at the panel's edge.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
}

void ImGuiEditorUi::SameLine() {
    ImGui::SameLine();
}

bool ImGuiEditorUi::Button(const char* label) {
    const bool pressed = ImGui::Button(label);
    Remember(label);
    return pressed;
}

bool ImGuiEditorUi::Checkbox(const char* label, bool& value) {
    const bool changed = ImGui::Checkbox(label, &value);
    Remember(label);
    return changed;
}

bool ImGuiEditorUi::InputText(const char* label, std::string& text) {
    const bool changed = ImGui::InputText(label, &text);
    Remember(label);
    return changed;
}

void ImGuiEditorUi::OutputText(const char* label, const std::string& text) {
    // ImGui edits through a pointer to a mutable string, so it gets a copy. The read-only flag
    // still lets the user select and copy the text.
    std::string shown = text;
    ImGui::InputTextMultiline(label, &shown, ImVec2(-FLT_MIN, ImGui::GetTextLineHeight() * 3.5f),
                              ImGuiInputTextFlags_ReadOnly);
    Remember(label);
}

bool ImGuiEditorUi::InputInt(const char* label, int32_t& value) {
    int shown = value;
    // Zero steps leave out the plus and minus buttons.
    const bool changed = ImGui::InputInt(label, &shown, 0, 0);
    if (changed) {
        value = shown;
    }
    Remember(label);
    return changed;
}

bool ImGuiEditorUi::InputFloat(const char* label, float& value) {
    const bool changed = ImGui::InputFloat(label, &value, 0.0f, 0.0f, "%.3f");
    Remember(label);
    return changed;
}

bool ImGuiEditorUi::Slider(const char* label, double& value, double min, double max,
                           const char* format) {
    const bool changed =
        ImGui::SliderScalar(label, ImGuiDataType_Double, &value, &min, &max, format);
    Remember(label);
    return changed;
}

void ImGuiEditorUi::Table(const char* id, std::span<const char* const> headers, int rowCount,
                          const std::function<void(int row)>& drawRow) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchSame;
    // EndTable may only be called when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable(id, static_cast<int>(headers.size()), flags,
                           ImVec2(0.0f, TableHeight))) {
        return;
    }
    // Keeps the header row in view while the body scrolls.
    ImGui::TableSetupScrollFreeze(0, 1);
    for (const char* header : headers) {
        ImGui::TableSetupColumn(header);
    }
    ImGui::TableHeadersRow();
    // Only the rows in sight are described: a level has hundreds.
    ImGuiListClipper clipper;
    // The clipper works from a common row height, so rows should be equally tall. drawRow is not
    // called for rows skipped by scrolling, so it must not be relied on to visit the whole table.
    clipper.Begin(rowCount);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            ImGui::TableNextRow();
            // The row number becomes part of the ImGui ids, otherwise equal labels in two rows
            // would count as one control.
            ImGui::PushID(row);
            _row = row;
            drawRow(row);
            _row = -1;
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

// Needed before the first cell of a row too, since TableNextRow selects no column. The negative
// width stretches the next control to the cell's right edge.
void ImGuiEditorUi::NextCell() {
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(-FLT_MIN);
}

void ImGuiEditorUi::ProgressBar(float fraction, const std::string& text) {
    ImGui::ProgressBar(fraction, ImVec2(-FLT_MIN, 0.0f), text.c_str());
}

bool ImGuiEditorUi::Shortcut(EditorShortcut shortcut) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput) {
        return false;  // a box being typed into has its own undo
    }
    const auto pressed = [](ImGuiKey key) {
        // False turns key repeat off, so holding the key down triggers the shortcut once.
        return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
    };
    switch (shortcut) {
        case EditorShortcut::Undo:
            // Shift is excluded because Ctrl+Shift+Z is redo, which would otherwise undo as well.
            return io.KeyCtrl && !io.KeyShift && pressed(ImGuiKey_Z);
        case EditorShortcut::Redo:
            return io.KeyCtrl && ((io.KeyShift && pressed(ImGuiKey_Z)) || pressed(ImGuiKey_Y));
        case EditorShortcut::SeekBack:
            return pressed(ImGuiKey_PageUp);
        case EditorShortcut::SeekForward:
            return pressed(ImGuiKey_PageDown);
    }
    return false;
}

void ImGuiEditorUi::Remember(const char* label) {
    if (_controlsPath.empty()) {
        return;
    }
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // A button "Del" in row 3 is kept as "Del[3]", outside a table as "Del". Two controls with the
    // same key overwrite each other and the later one stays.
    const std::string key = _row >= 0 ? fmt::format("{}[{}]", label, _row) : std::string(label);
    _controls[key] = {min.x, min.y, max.x - min.x, max.y - min.y};
}

void ImGuiEditorUi::WriteControls() {
    // Both maps start empty, so nothing is written until a control has been recorded.
    if (_controlsPath.empty() || _controls == _written) {
        return;
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [label, rect] : _controls) {
        json[label] = {rect.x, rect.y, rect.width, rect.height};
    }
    // Written aside and renamed, so a reader never sees half a file.
    const std::string part = _controlsPath + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << json.dump(1) << "\n";
        if (!out) {
            Log::Error("Cannot write the editor's control places to " + part);
            // Clearing the path switches recording off, so a failure is logged once and not again
            // on each frame.
            _controlsPath.clear();
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, _controlsPath, error);
    if (error) {
        Log::Error("Cannot write the editor's control places to " + _controlsPath + ": " +
                   error.message());
        _controlsPath.clear();
        return;
    }
    // Set only after the rename succeeded, so this map mirrors what a reader finds in the file.
    _written = _controls;
}

}  // namespace orbitune
