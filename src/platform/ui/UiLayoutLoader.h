#pragma once

#include "platform/GameObject.h"

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class Canvas;
class Component;
class Scene;
class Transform;
class UiInput;

// What loading a layout gave: the canvas node with the tree under it, or the problems that
// kept it from being built (then nothing is left in the scene).
struct UiTree {
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    UiInput* input = nullptr;
    std::vector<std::string> errors;

    bool ok() const { return root != nullptr && errors.empty(); }
};

// Builds an interface from a layout document: a tree of nodes, each an object with its
// rectangle ("rect"), its controls ("image", "rawImage", "text", "button", "scroll",
// "mask", "layout", "spriteRenderer"), whether it is a layer of the interface for keys and
// controllers ("layer": its "focus" button, its "back" button or "backAction", and
// "takesFocus") and the components registered by type
// ("components"), under one canvas. What the components and click actions are is the registering
// code's business.
//
// The whole document is checked before anything is shown: unknown keys, component types,
// actions and sprites, unreadable colours and numbers, and paths that lead nowhere or to
// an object without the expected component. Every problem is logged as an error naming
// the source and the node ("UI layout <source>: <node path>: <what>"); with any problem
// nothing is built.
//
// The tree is built inactive, wired, and then activated, so every component's creation
// step sees its references set.
class UiLayoutLoader {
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
        friend class UiLayoutLoader;
        Context(UiLayoutLoader& loader, GameObject& node, std::string nodePath,
                const nlohmann::json& spec);
        GameObject* Resolve(std::string_view path) const;
        std::string Described(std::string_view field) const;

        UiLayoutLoader* _loader;
        GameObject* _node;
        std::string _nodePath;
        const nlohmann::json* _spec;
        std::set<std::string, std::less<>> _read;
    };

    using Action = std::function<void()>;

    explicit UiLayoutLoader(Scene& scene);
    virtual ~UiLayoutLoader() = default;
    UiLayoutLoader(const UiLayoutLoader&) = delete;
    UiLayoutLoader& operator=(const UiLayoutLoader&) = delete;

    // A component type the layout may name: `configure` fills it from its entry.
    template <class T>
    void RegisterComponent(std::string type, std::function<void(T&, Context&)> configure);
    // A click action buttons may name in "onClick".
    void RegisterAction(std::string name, Action action);

    UiTree LoadFile(const std::filesystem::path& file, Transform* parent = nullptr);
    UiTree Load(std::string_view json, std::string_view sourceName, Transform* parent = nullptr);

    // "\"text\"", for error lines.
    static std::string Quoted(std::string_view text);

  protected:
    // A top-level key of the document the registering code reads itself.
    void AllowDocumentKey(std::string key);
    // On the built tree, still inactive, before it is accepted: further checks, which
    // report through Error. Nothing is built when any problem was reported.
    virtual void CheckTree(const nlohmann::json& document, GameObject& root);
    // On an accepted tree, before it is activated.
    virtual void AcceptTree(const nlohmann::json& document, GameObject& root);
    // The action a button names: a registered one by default.
    virtual std::optional<Action> FindAction(const std::string& name) const;

    void Error(const std::string& path, const std::string& what);
    Scene& scene() const { return _scene; }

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
    };

    void Reset(std::string_view sourceName);
    void CheckDocument(const nlohmann::json& document);
    glm::vec2 ReadTopLevel(const nlohmann::json& document);
    UiTree Refuse();
    GameObject* BuildNode(const nlohmann::json& spec, Transform* parent,
                          const std::string& parentPath);
    void AddControls(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void AddComponents(GameObject& object, const nlohmann::json& list, const std::string& path);
    void BuildChildren(GameObject& object, const nlohmann::json& children, const std::string& path,
                       const std::string& childPath);
    void ApplyRect(GameObject& object, const nlohmann::json& rect, const std::string& path);
    void ApplyImage(GameObject& object, const nlohmann::json& spec, bool isButton,
                    const std::string& path);
    void ApplyRawImage(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplyText(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplySpriteRenderer(GameObject& object, const nlohmann::json& spec,
                             const std::string& path);
    void ApplyButton(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplyLayout(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void LinkScroll(const PendingLink& link);
    void LinkLayer(const PendingLink& link);
    void ConfigureComponents();

    Scene& _scene;
    std::map<std::string, ComponentType, std::less<>> _types;
    std::map<std::string, Action, std::less<>> _actions;
    std::set<std::string, std::less<>> _documentKeys{"referenceResolution", "sprites", "root",
                                                     "comment"};

    // State of one load.
    std::string _source;
    GameObject* _root = nullptr;
    std::set<std::string, std::less<>> _sprites;
    std::vector<PendingComponent> _pending;
    std::vector<PendingLink> _links;
    std::vector<PendingLink> _layerLinks;
    std::vector<std::string> _errors;
};

template <class T>
void UiLayoutLoader::RegisterComponent(std::string type,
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
T* UiLayoutLoader::Context::ComponentAt(std::string_view field, bool required) {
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
std::vector<T*> UiLayoutLoader::Context::ComponentList(std::string_view field) {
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
