#pragma once

namespace orbitune {

class EditorUi;
class LevelEditor;

// The level editor's controls, one section per tool: the song, the data string and the
// mass-edit window, the time stamps, the key recorder, the beat detector, the debug keys,
// the disk list, and saving. Each control calls the authoring operation it is named after.
class LevelEditorPanel {
  public:
    explicit LevelEditorPanel(LevelEditor& editor) : _editor(editor) {}

    void Draw(EditorUi& ui);

  private:
    void DrawQuestion(EditorUi& ui);
    void DrawHistory(EditorUi& ui);
    void TakeShortcuts(EditorUi& ui);
    void DrawSong(EditorUi& ui);
    void DrawDataString(EditorUi& ui);
    void DrawTimeStamps(EditorUi& ui);
    void DrawRecorder(EditorUi& ui);
    void DrawDebug(EditorUi& ui);
    void DrawDisks(EditorUi& ui);
    void DrawAudioMatch(EditorUi& ui);
    void DrawFiles(EditorUi& ui);

    LevelEditor& _editor;
};

}  // namespace orbitune
