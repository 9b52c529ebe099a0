#pragma once

#include "platform/ui/UiLayoutLoader.h"
#include "ui/UiLayout.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class Loader;
class Scene;
class Transform;
class UIManager;
class UIPanel;
class UIPopUp;
class ViewController;

// Where the built interface is hooked into the scene's managers (any may be null).
struct UiLayoutTargets {
    ViewController* view = nullptr;  // gets allPanels and allPopUps
    UIManager* ui = nullptr;         // gets the references of "bindings.UIManager"
    Loader* loader = nullptr;        // gets the references of "bindings.Loader"
};

// Builds the game's interface from its layout file (assets/ui/layout.json, described in
// assets/ui/README.md) with the generic loader: the game's components and click actions,
// the screens and pop-ups (each carried by exactly one panel), and the references the
// managers take ("bindings"), all checked with the rest of the file before anything is
// shown.
class UiLayoutBuilder : public UiLayoutLoader {
  public:
    // Registers the game's own components and the click actions of the game flow.
    explicit UiLayoutBuilder(Scene& scene);

    UiLayout BuildFile(const std::filesystem::path& file, const UiLayoutTargets& targets,
                       Transform* parent = nullptr);
    UiLayout Build(std::string_view json, std::string_view sourceName,
                   const UiLayoutTargets& targets, Transform* parent = nullptr);

  protected:
    void CheckTree(const nlohmann::json& document, GameObject& root) override;
    void AcceptTree(const nlohmann::json& document, GameObject& root) override;
    // Registered actions, "SwitchPanel:<screen>" and "TogglePopUp:<pop-up>".
    std::optional<Action> FindAction(const std::string& name) const override;

  private:
    void RegisterGameComponents();
    void RegisterFlowActions();
    void CollectScreens(GameObject& root);
    void CheckLayersAreImported(GameObject& root);
    void ApplyBindings(const nlohmann::json& bindings, GameObject& root,
                       const UiLayoutTargets& targets);
    UiLayout Finish(UiTree tree);

    // State of one build.
    UiLayoutTargets _targets;
    std::vector<UIPanel*> _panels;
    std::vector<UIPopUp*> _popUps;
};

}  // namespace orbitune
