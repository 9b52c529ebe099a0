#pragma once

#include "platform/GameObject.h"
#include "ui/UiLayout.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class Component;
class GameObject;
class Loader;
class Scene;
class Transform;
class UIManager;
class ViewController;

// Where the built interface is hooked into the scene's managers (any may be null).
struct UiLayoutTargets {
    ViewController* view = nullptr;  // gets allPanels and allPopUps
    UIManager* ui = nullptr;         // gets the references of "bindings.UIManager"
    Loader* loader = nullptr;        // gets the references of "bindings.Loader"
};

// Builds the interface from its layout file (assets/ui/layout.json): a tree of nodes, each
// an object with its rectangle ("rect"), its controls ("image", "rawImage", "text",
// "button", "scroll", "mask", "layout") and its game components ("components"), plus the
// references the managers take ("bindings"). assets/ui/README.md describes the format.
//
// The whole file is checked before anything is shown: unknown keys, component types,
// actions and sprites, unreadable colours and numbers, paths that lead nowhere or to an
// object without the expected component, and screens or pop-ups missing or carried twice.
// Every problem is logged as an error naming the file and the node; with any problem
// nothing is built.
//
// The tree is built inactive, wired, and then activated, so every component's creation
// step sees its references set.
class UiLayoutBuilder {
  public:
    // What a component's configuration reads from its entry of "components", with the
    // node it sits on. Every read that fails records an error; keys never read are
    // reported as unknown.
    class Context {
      public:
        GameObject& node() const { return *_node; }
        const std::string& nodePath() const { return _nodePath; }
        Scene& scene() const;

        // An object by a path relative to this node ("Content/Title"), "." for the node,
        // "../x" upwards, or "/Screen/..." from the canvas.
        GameObject* Object(std::string_view field, bool required = true);
        template <class T>
        T* ComponentAt(std::string_view field, bool required = true);
        template <class T>
        std::vector<T*> ComponentList(std::string_view field);
        std::string String(std::string_view field, std::string_view fallback = {});
        std::string Sprite(std::string_view field, bool required = true);
        bool Bool(std::string_view field, bool fallback);
        double Number(std::string_view field, double fallback);
        const nlohmann::json* Raw(std::string_view field);
        void Error(const std::string& what);

      private:
        friend class UiLayoutBuilder;
        Context(UiLayoutBuilder& builder, GameObject& node, std::string nodePath,
                const nlohmann::json& spec);
        GameObject* Resolve(std::string_view path) const;
        std::string Described(std::string_view field) const;

        UiLayoutBuilder* _builder;
        GameObject* _node;
        std::string _nodePath;
        const nlohmann::json* _spec;
        std::set<std::string, std::less<>> _read;
    };

    using Action = std::function<void()>;

    // Registers the game's own components and the click actions of the game flow.
    explicit UiLayoutBuilder(Scene& scene);

    // A component type the layout may name: `configure` fills it from its entry.
    template <class T>
    void RegisterComponent(std::string type, std::function<void(T&, Context&)> configure);
    // A click action buttons may name in "onClick".
    void RegisterAction(std::string name, Action action);

    UiLayout BuildFile(const std::filesystem::path& file, const UiLayoutTargets& targets,
                       Transform* parent = nullptr);
    UiLayout Build(std::string_view json, std::string_view sourceName,
                   const UiLayoutTargets& targets, Transform* parent = nullptr);

  private:
    struct ComponentType {
        std::function<Component*(GameObject&)> add;
        std::function<void(Component&, Context&)> configure;
    };
    struct PendingComponent {
        Component* component;
        const ComponentType* type;
        GameObject* node;
        std::string nodePath;
        const nlohmann::json* spec;
    };
    struct PendingLink {
        GameObject* node;
        std::string nodePath;
        const nlohmann::json* spec;
        std::string control;  // "scroll"
    };

    void RegisterGameComponents();
    void RegisterFlowActions();
    std::optional<Action> FindAction(const std::string& name) const;

    GameObject* BuildNode(const nlohmann::json& spec, Transform* parent,
                          const std::string& parentPath);
    void ApplyRect(GameObject& object, const nlohmann::json& rect, const std::string& path);
    void ApplyImage(GameObject& object, const nlohmann::json& spec, bool isButton,
                    const std::string& path);
    void ApplyRawImage(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplyText(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplyButton(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplyLayout(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void LinkScroll(const PendingLink& link);
    void ConfigureComponents();
    void CollectScreens(UiLayout& layout);
    void ApplyBindings(const nlohmann::json& bindings, const UiLayoutTargets& targets);
    void Error(const std::string& path, const std::string& what);

    Scene& _scene;
    std::map<std::string, ComponentType, std::less<>> _types;
    std::map<std::string, Action, std::less<>> _actions;

    // State of one build.
    std::string _source;
    GameObject* _root = nullptr;
    std::set<std::string, std::less<>> _sprites;
    std::vector<PendingComponent> _pending;
    std::vector<PendingLink> _links;
    std::vector<std::string> _errors;
};

template <class T>
void UiLayoutBuilder::RegisterComponent(std::string type,
                                        std::function<void(T&, Context&)> configure) {
    ComponentType entry;
    entry.add = [](GameObject& object) -> Component* { return object.AddComponent<T>(); };
    entry.configure = [configure = std::move(configure)](Component& c, Context& ctx) {
        if (configure) {
            configure(static_cast<T&>(c), ctx);
        }
    };
    _types[std::move(type)] = std::move(entry);
}

template <class T>
T* UiLayoutBuilder::Context::ComponentAt(std::string_view field, bool required) {
    GameObject* object = Object(field, required);
    if (!object) {
        return nullptr;
    }
    T* found = object->GetComponent<T>();
    if (!found) {
        Error(Described(field) + " leads to " + object->name + ", which lacks the component");
    }
    return found;
}

template <class T>
std::vector<T*> UiLayoutBuilder::Context::ComponentList(std::string_view field) {
    std::vector<T*> found;
    const nlohmann::json* list = Raw(field);
    if (!list) {
        return found;
    }
    if (!list->is_array()) {
        Error(Described(field) + " must be a list of paths");
        return found;
    }
    for (const auto& entry : *list) {
        GameObject* object = entry.is_string() ? Resolve(entry.get<std::string>()) : nullptr;
        T* component = object ? object->GetComponent<T>() : nullptr;
        if (!component) {
            Error(Described(field) + " entry " + entry.dump() +
                  " does not lead to an object with the component");
            continue;
        }
        found.push_back(component);
    }
    return found;
}

}  // namespace orbitune
