/*
 * Builds a tree of scene objects from a JSON layout in two passes. The first walks the nodes,
 * creates the objects with their plain controls, and queues scrolls, layers and registered
 * components; the second, with the whole tree in place, resolves the paths these contain and fills
 * them in. Errors are gathered in one list instead of ending the load at the first, and a single
 * one is enough to have the tree destroyed and the list returned. The queues point into the parsed
 * document, so it must stay alive and unchanged until both passes are over. The working state sits
 * in members that Load resets, so loads on one loader must not overlap.
 */
#include "platform/ui/UiLayoutLoader.h"

#include "platform/Color.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <utility>

namespace orbitune {

using nlohmann::json;

namespace {

// Keys a node may carry; "comment" is free text for the file's readers.
const std::set<std::string, std::less<>> kNodeKeys{
    "name",   "active", "tag",    "rect",       "image",    "rawImage",       "text",  "button",
    "scroll", "mask",   "layout", "components", "children", "spriteRenderer", "layer", "comment"};

// Stops at the first key that is not allowed, so an object with several bad keys reports one per
// load. The Apply methods carry on after a false, so that the other errors of the same object are
// found in the same run.
bool CheckKeys(const json& object, const std::set<std::string, std::less<>>& allowed,
               std::string& unknown) {
    for (const auto& [key, value] : object.items()) {
        if (!allowed.contains(key)) {
            unknown = key;
            return false;
        }
    }
    return true;
}

// Leaves out untouched unless the value is exactly two numbers, so callers can pass a field that
// already holds its default and keep it on failure.
bool ReadVec2(const json& value, glm::vec2& out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        return false;
    }
    out = {value[0].get<float>(), value[1].get<float>()};
    return true;
}

// In a preset with stretches set, min and max differ on at least one axis, and ApplyRect starts
// the size at 0 instead of 100. The y axis points up: the top presets have y = 1.
struct AnchorPreset {
    const char* name;
    glm::vec2 min;
    glm::vec2 max;
    glm::vec2 pivot;
    bool stretches;
};

// In the presets that do not stretch, min, max and pivot are the same point, so "topLeft" ties the
// element's own top left corner to that of its parent. The length of the array follows from its
// entries, so a new preset is one more line.
constexpr std::array kAnchorPresets{
    AnchorPreset{"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, false},
    AnchorPreset{"top", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, false},
    AnchorPreset{"bottom", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, false},
    AnchorPreset{"left", {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, false},
    AnchorPreset{"right", {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, false},
    AnchorPreset{"topLeft", {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, false},
    AnchorPreset{"topRight", {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, false},
    AnchorPreset{"bottomLeft", {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, false},
    AnchorPreset{"bottomRight", {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, false},
    AnchorPreset{"stretch", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, true},
    AnchorPreset{"stretchTop", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, true},
    AnchorPreset{"stretchMiddle", {0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, true},
    AnchorPreset{"stretchBottom", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, true},
};

std::optional<TextAnchor> ParseAlignment(std::string_view name) {
    // Built once, on the first call. std::less<> lets find take the string_view directly, without
    // making a std::string for it.
    static const std::map<std::string, TextAnchor, std::less<>> names{
        {"upperLeft", TextAnchor::UpperLeft},   {"upper", TextAnchor::UpperCenter},
        {"upperRight", TextAnchor::UpperRight}, {"left", TextAnchor::MiddleLeft},
        {"center", TextAnchor::MiddleCenter},   {"right", TextAnchor::MiddleRight},
        {"lowerLeft", TextAnchor::LowerLeft},   {"lower", TextAnchor::LowerCenter},
        {"lowerRight", TextAnchor::LowerRight}};
    auto it = names.find(name);
    return it == names.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace

// --- Context ---

UiLayoutLoader::Context::Context(UiLayoutLoader& loader, GameObject& node, std::string nodePath,
                                 const json& spec)
    : _loader(&loader), _node(&node), _nodePath(std::move(nodePath)), _spec(&spec) {}

Scene& UiLayoutLoader::Context::scene() const {
    return _loader->_scene;
}

void UiLayoutLoader::Context::Error(const std::string& what) {
    _loader->Error(_nodePath, what);
}

// Names a field the way the errors show it: "content" read for a scroll becomes "scroll.content",
// because LinkScroll puts a "type" into the spec it hands over.
std::string UiLayoutLoader::Context::Described(std::string_view field) const {
    return (*_spec).value("type", std::string("component")) + "." + std::string(field);
}

// Marks the field as read even when it is absent. The unknown key checks at the end of LinkScroll,
// LinkLayer and ConfigureComponents go by these marks, so a reader that skips this method would
// have its field reported as unknown. The returned pointer leads into the spec and is good only as
// long as the spec is.
const json* UiLayoutLoader::Context::Raw(std::string_view field) {
    _read.emplace(field);
    auto it = _spec->find(field);
    return it == _spec->end() ? nullptr : &*it;
}

// "." is the node itself, a leading "/" starts at the layout's root, each "../" climbs one parent,
// and anything else is searched from the node reached. For "../../title" the loop climbs twice and
// then looks for "title". The climb ends only where there is no parent, so under a given parent
// object it can go above the layout's root. A path that leads nowhere gives nullptr and the caller
// reports it.
GameObject* UiLayoutLoader::Context::Resolve(std::string_view path) const {
    if (path == ".") {
        return _node;
    }
    if (path.starts_with("/")) {
        Transform* found = _loader->_root->transform().Find(path.substr(1));
        return found ? &found->gameObject() : nullptr;
    }
    Transform* from = &_node->transform();
    while (path.starts_with("../")) {
        from = from->parent();
        if (!from) {
            return nullptr;
        }
        path.remove_prefix(3);
    }
    // Handles a path that ends in a climb: "../.." loses one "../" in the loop and arrives here as
    // "..", which makes two parents in all.
    if (path == "..") {
        from = from->parent();
        return from ? &from->gameObject() : nullptr;
    }
    Transform* found = from->Find(path);
    return found ? &found->gameObject() : nullptr;
}

// An absent optional field gives nullptr silently. A field that is present but wrong is reported
// even when optional, since a mistyped path would otherwise pass for one left out.
GameObject* UiLayoutLoader::Context::Object(std::string_view field, bool required) {
    const json* value = Raw(field);
    if (!value) {
        if (required) {
            Error(Described(field) + " is missing");
        }
        return nullptr;
    }
    if (!value->is_string()) {
        Error(Described(field) + " must be a path");
        return nullptr;
    }
    GameObject* found = Resolve(value->get<std::string>());
    if (!found) {
        Error(Described(field) + " " + value->dump() + " leads nowhere");
    }
    return found;
}

// The fallback also comes back for a value of the wrong kind, but then an error is recorded as
// well. The layout is refused at the end; the fallback only lets the remaining fields be read and
// checked.
std::string UiLayoutLoader::Context::String(std::string_view field, std::string_view fallback) {
    const json* value = Raw(field);
    if (!value) {
        return std::string(fallback);
    }
    if (!value->is_string()) {
        Error(Described(field) + " must be a text");
        return std::string(fallback);
    }
    return value->get<std::string>();
}

// Accepts only names listed under the document's "sprites", which ReadTopLevel has collected
// before any node is built. The is_string test has to come first, because get<std::string>()
// throws on another kind of value.
std::string UiLayoutLoader::Context::Sprite(std::string_view field, bool required) {
    const json* value = Raw(field);
    if (!value) {
        if (required) {
            Error(Described(field) + " is missing");
        }
        return {};
    }
    if (!value->is_string() || !_loader->_sprites.contains(value->get<std::string>())) {
        Error(Described(field) + " " + value->dump() + " is not a sprite of the layout");
        return {};
    }
    return value->get<std::string>();
}

bool UiLayoutLoader::Context::Bool(std::string_view field, bool fallback) {
    const json* value = Raw(field);
    if (!value) {
        return fallback;
    }
    if (!value->is_boolean()) {
        Error(Described(field) + " must be true or false");
        return fallback;
    }
    return value->get<bool>();
}

// Whole numbers are accepted too: is_number holds for them and get converts, so 2 reads as 2.0.
double UiLayoutLoader::Context::Number(std::string_view field, double fallback) {
    const json* value = Raw(field);
    if (!value) {
        return fallback;
    }
    if (!value->is_number()) {
        Error(Described(field) + " must be a number");
        return fallback;
    }
    return value->get<double>();
}

// --- the loader ---

UiLayoutLoader::UiLayoutLoader(Scene& scene) : _scene(scene) {}

// fmt rather than "\"" + std::string: GCC 12 warns falsely about the latter's memcpy.
std::string UiLayoutLoader::Quoted(std::string_view text) {
    return fmt::format("\"{}\"", text);
}

// A second registration under the same name replaces the first. FindAction looks names up while a
// layout is being built, so an action has to be registered before Load.
void UiLayoutLoader::RegisterAction(std::string name, Action action) {
    _actions[std::move(name)] = std::move(action);
}

// Reset does not clear these keys, so a key allowed once is accepted in later loads as well.
void UiLayoutLoader::AllowDocumentKey(std::string key) {
    _documentKeys.insert(std::move(key));
}

// Does nothing by itself. Load calls it when links and components are configured and the root is
// still inactive; an error recorded at this point still refuses the tree.
void UiLayoutLoader::CheckTree(const json&, GameObject&) {}

// Does nothing by itself. Load calls it only for a tree without errors, just before the root gets
// its active state.
void UiLayoutLoader::AcceptTree(const json&, GameObject&) {}

// Reports nothing when the name is unknown, since the caller knows the node and the field to name
// in the message.
std::optional<UiLayoutLoader::Action> UiLayoutLoader::FindAction(const std::string& name) const {
    if (auto it = _actions.find(name); it != _actions.end()) {
        return it->second;
    }
    return std::nullopt;
}

// Only collects; Refuse does the logging. With the path "panel/title" an entry reads "panel/title:
// ...", and errors about the document as a whole pass an empty path and stand without a prefix.
void UiLayoutLoader::Error(const std::string& path, const std::string& what) {
    _errors.push_back(path.empty() ? what : path + ": " + what);
}

// A file that cannot be opened never gets to Load, so this method logs and returns the error
// itself. Otherwise the file's path becomes the source name in the log.
UiTree UiLayoutLoader::LoadFile(const std::filesystem::path& file, Transform* parent) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        UiTree failed;
        failed.errors.push_back("cannot read the layout file");
        Log::Error("UI layout " + file.string() + ": cannot read the layout file");
        return failed;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Load(text.str(), file.string(), parent);
}

// Clears what belongs to one load and keeps the registered actions, component types and document
// keys. The queues have to be emptied because their entries point into the previous document and
// its objects. The previous root is only forgotten here, not destroyed.
void UiLayoutLoader::Reset(std::string_view sourceName) {
    _source = std::string(sourceName);
    _root = nullptr;
    _sprites.clear();
    _pending.clear();
    _links.clear();
    _layerLinks.clear();
    _errors.clear();
}

// Each test relies on the one before: the keys can be walked only in an object, and operator[] on
// a const json must not be asked for a missing key, hence contains before document["root"]. At
// most one error comes out of the chain.
void UiLayoutLoader::CheckDocument(const json& document) {
    std::string unknown;
    if (!document.is_object()) {
        Error("", "the layout must be a JSON object");
    } else if (!CheckKeys(document, _documentKeys, unknown)) {
        Error("", "unknown key " + Quoted(unknown));
    } else if (!document.contains("root") || !document["root"].is_object()) {
        Error("", "the layout has no \"root\" node");
    }
}

// The reference resolution, and the sprite names images may use.
glm::vec2 UiLayoutLoader::ReadTopLevel(const json& document) {
    glm::vec2 reference{1080.0f, 1920.0f};
    // ReadVec2 runs before the comparisons, so these see the numbers from the file. Without the
    // key the default stays; zero or a negative number on either axis is an error.
    if (document.contains("referenceResolution") &&
        (!ReadVec2(document["referenceResolution"], reference) || reference.x <= 0.0f ||
         reference.y <= 0.0f)) {
        Error("", "referenceResolution must be two positive numbers");
    }
    if (document.contains("sprites")) {
        if (!document["sprites"].is_object()) {
            Error("", "\"sprites\" must be an object of sprite names");
        } else {
            // Only the names are kept, as the list that sprite fields are checked against; what
            // stands beside a name is not looked at here.
            for (const auto& [name, description] : document["sprites"].items()) {
                _sprites.insert(name);
            }
        }
    }
    return reference;
}

// Returns a new UiTree that has only the errors, since the one Load was filling may hold pointers
// to the root destroyed here. _root can be null, for instance when the text was not JSON, and then
// there is nothing to destroy.
UiTree UiLayoutLoader::Refuse() {
    for (const std::string& error : _errors) {
        Log::Error("UI layout " + _source + ": " + error);
    }
    if (_root) {
        _scene.DestroyImmediate(_root);
    }
    UiTree failed;
    failed.errors = _errors;
    _root = nullptr;
    return failed;
}

// The order of steps matters: ReadTopLevel fills _sprites before BuildNode checks images against
// it, BuildNode finishes the tree before paths are resolved, and the one test of _errors comes
// after all of them. Building starts only when the document itself had no errors, but linking and
// configuring run even if some nodes had, so one load reports as much as it can.
UiTree UiLayoutLoader::Load(std::string_view text, std::string_view sourceName, Transform* parent) {
    Reset(sourceName);
    json document;
    if (JsonResult<json> parsed = JsonText::Parse(text)) {
        document = std::move(*parsed);
        CheckDocument(document);
    } else {
        Error("", "not valid JSON: " + parsed.error);
    }
    // The zero vector is only a filler: with errors at this point no root is built and no canvas
    // receives it.
    const glm::vec2 reference = _errors.empty() ? ReadTopLevel(document) : glm::vec2(0.0f);
    UiTree tree;
    bool rootActive = true;
    try {
        if (_errors.empty()) {
            const json& rootSpec = document["root"];
            const auto active = rootSpec.find("active");
            // The root's own "active" is set aside here because the root stays inactive while it
            // is built. A missing value counts as true, and so does one of the wrong kind, which
            // BuildNode reports.
            rootActive = active == rootSpec.end() || !active->is_boolean() || active->get<bool>();
            // BuildNode has already set _root by itself once the object exists. Child nodes need
            // that to know they are not the root, and if an exception skips this assignment,
            // Refuse still has the object to destroy.
            _root = BuildNode(rootSpec, parent, "");
        }
        if (_root) {
            tree.root = _root;
            tree.canvas = _root->AddComponent<Canvas>();
            tree.canvas->referenceResolution = reference;
            tree.input = _root->AddComponent<UiInput>();
            // Links wait until the whole tree stands, since a scroll's content or a layer's button
            // may be a node built after the one that names it. They come before
            // ConfigureComponents so that a component can already find the ScrollRect or UiLayer
            // it refers to.
            for (const PendingLink& link : _links) {
                LinkScroll(link);
            }
            for (const PendingLink& link : _layerLinks) {
                LinkLayer(link);
            }
            ConfigureComponents();
            CheckTree(document, *_root);
        }
    } catch (const std::exception& e) {
        // A value of a kind no check above foresaw; the file is refused like any other.
        Error("", std::string("cannot read the layout: ") + e.what());
    }
    if (!_errors.empty()) {
        return Refuse();
    }
    // From here on the tree is no longer refused: _errors is not tested again, and this call is
    // outside the try, so an exception from it reaches the caller of Load.
    AcceptTree(document, *_root);
    _root->SetActive(rootActive);
    _root = nullptr;
    return tree;
}

// Works depth first: the object, its controls, its queued components, then its children. It
// returns nullptr only when the spec is no object or has no usable name; other mistakes are
// recorded and the building goes on, so that errors further down are found as well.
GameObject* UiLayoutLoader::BuildNode(const json& spec, Transform* parent,
                                      const std::string& parentPath) {
    if (!spec.is_object()) {
        Error(parentPath, "a child must be a node object");
        return nullptr;
    }
    const auto nameIt = spec.find("name");
    // The tests run from left to right, so the name is read as a string only once it is known to
    // be one. '/' is refused because it separates the names in paths, and a node with it in its
    // name could not be reached by one.
    if (nameIt == spec.end() || !nameIt->is_string() || nameIt->get<std::string>().empty() ||
        nameIt->get<std::string>().find('/') != std::string::npos) {
        // The node has no name to report, so the message quotes the start of its JSON, cut to 80
        // characters.
        Error(parentPath, "a node needs a \"name\" without '/': " + spec.dump().substr(0, 80));
        return nullptr;
    }
    const std::string name = nameIt->get<std::string>();
    // _root is null until the first object of this load is made, so only the outermost node sees
    // null here.
    const bool isRoot = _root == nullptr;
    // Paths are written from below the canvas, as the bindings and the game use them.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::string unknown;
    if (!CheckKeys(spec, kNodeKeys, unknown)) {
        Error(path, "unknown key " + Quoted(unknown));
    }

    GameObject* object = _scene.CreateObject(name, parent);
    if (isRoot) {
        // Built inactive, activated once wired.
        object->SetActive(false);
        _root = object;
    }
    if (auto it = spec.find("active"); it != spec.end()) {
        if (!it->is_boolean()) {
            Error(path, "\"active\" must be true or false");
        } else if (!isRoot) {
            // The root is left inactive whatever its value says; Load applies it at the end.
            object->SetActive(it->get<bool>());
        }
    }
    if (auto it = spec.find("tag"); it != spec.end()) {
        if (it->is_string()) {
            object->tag = it->get<std::string>();
        } else {
            Error(path, "\"tag\" must be a text");
        }
    }
    AddControls(*object, spec, path);
    if (auto it = spec.find("components"); it != spec.end()) {
        AddComponents(*object, *it, path);
    }
    if (auto it = spec.find("children"); it != spec.end()) {
        // The root hands its children an empty prefix. With a root "hud", its child "panel" gets
        // the path "panel" and a "title" in that gets "panel/title", while errors about the root
        // itself show "hud".
        BuildChildren(*object, *it, path, isRoot ? std::string() : path);
    }
    return object;
}

// The order counts: ApplyRect fetches the RectTransform added first, and ApplyButton looks for a
// graphic, so image, raw image and text come before it. Layers and scrolls are only queued,
// because they name other nodes.
void UiLayoutLoader::AddControls(GameObject& object, const json& spec, const std::string& path) {
    object.AddComponent<RectTransform>();
    if (auto it = spec.find("rect"); it != spec.end()) {
        ApplyRect(object, *it, path);
    }
    // Known before the image is applied, because the image of a button takes the pointer by
    // default and other images do not.
    const bool isButton = spec.contains("button");
    if (auto it = spec.find("image"); it != spec.end()) {
        ApplyImage(object, *it, isButton, path);
    }
    if (auto it = spec.find("rawImage"); it != spec.end()) {
        ApplyRawImage(object, *it, path);
    }
    if (auto it = spec.find("text"); it != spec.end()) {
        ApplyText(object, *it, path);
    }
    if (auto it = spec.find("spriteRenderer"); it != spec.end()) {
        ApplySpriteRenderer(object, *it, path);
    }
    if (isButton) {
        ApplyButton(object, spec["button"], path);
    }
    if (auto it = spec.find("layout"); it != spec.end()) {
        ApplyLayout(object, *it, path);
    }
    if (auto it = spec.find("mask"); it != spec.end()) {
        if (!it->is_boolean()) {
            Error(path, "\"mask\" must be true or false");
        } else if (it->get<bool>()) {
            object.AddComponent<RectMask2D>();
        }
    }
    if (auto it = spec.find("layer"); it != spec.end()) {
        // Stores the address of the JSON value, not a copy. It stays valid because the document
        // belongs to Load and is not changed during the build.
        _layerLinks.push_back({&object, path, &*it});
    }
    if (auto it = spec.find("scroll"); it != spec.end()) {
        _links.push_back({&object, path, &*it});
    }
}

void UiLayoutLoader::AddComponents(GameObject& object, const json& list, const std::string& path) {
    if (!list.is_array()) {
        Error(path, "\"components\" must be a list");
        return;
    }
    for (const json& entry : list) {
        // An entry that is no object, or has no type, ends up in the same lookup and error as an
        // unknown type. A type that is present but not a string makes value() throw, and Load
        // turns that into an error.
        const std::string type =
            entry.is_object() ? entry.value("type", std::string()) : std::string();
        auto found = _types.find(type);
        if (found == _types.end()) {
            Error(path, "unknown component type " + Quoted(type));
            continue;
        }
        // The component is added now and configured only in ConfigureComponents, so that a path in
        // one component can lead to a component of a node that is built later.
        _pending.push_back({found->second.add(object), &found->second, &object, path, &entry});
    }
}

// path names this node in errors; childPath is the prefix for the children's own paths. The two
// differ only for the root.
void UiLayoutLoader::BuildChildren(GameObject& object, const json& children,
                                   const std::string& path, const std::string& childPath) {
    if (!children.is_array()) {
        Error(path, "\"children\" must be a list");
        return;
    }
    std::set<std::string, std::less<>> names;
    for (const json& child : children) {
        // insert gives false in second when the name is already there. Names must differ among
        // siblings because paths pick a child by name. The second child is still built, so that
        // its own errors show up, and a child without a usable name is left for BuildNode to
        // report.
        if (child.is_object() && child.contains("name") && child["name"].is_string() &&
            !names.insert(child["name"].get<std::string>()).second) {
            Error(path, "two children are named " + Quoted(child["name"].get<std::string>()));
        }
        BuildNode(child, &object.transform(), childPath);
    }
}

// The preset is applied first and the single fields after it, so they refine it: "anchor": "top"
// with "pivot": [0.5, 0.5] keeps the anchors at the top and moves only the pivot to the middle.
void UiLayoutLoader::ApplyRect(GameObject& object, const json& rect, const std::string& path) {
    std::string unknown;
    if (!rect.is_object()) {
        Error(path, "\"rect\" must be an object");
        return;
    }
    if (!CheckKeys(rect, {"anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "scale"},
                   unknown)) {
        Error(path, "rect has an unknown key " + Quoted(unknown));
    }
    auto* r = object.GetComponent<RectTransform>();
    bool stretches = false;
    if (auto it = rect.find("anchor"); it != rect.end()) {
        // A value that is not a string is written out as JSON, so that the error can show it: 3 is
        // reported as "3".
        const std::string name = it->is_string() ? it->get<std::string>() : it->dump();
        bool known = false;
        for (const AnchorPreset& preset : kAnchorPresets) {
            if (name == preset.name) {
                r->anchorMin = preset.min;
                r->anchorMax = preset.max;
                r->pivot = preset.pivot;
                stretches = preset.stretches;
                known = true;
            }
        }
        if (!known) {
            Error(path, "rect.anchor " + Quoted(name) + " is not an anchor preset");
        }
    }
    // The default size goes by the preset alone: a rect that stretches only through its own
    // anchorMin and anchorMax still starts at 100 by 100. This has to come before the loop below,
    // where "size" replaces it.
    r->sizeDelta = stretches ? glm::vec2(0.0f) : glm::vec2(100.0f);
    const std::pair<const char*, glm::vec2*> fields[] = {{"anchorMin", &r->anchorMin},
                                                         {"anchorMax", &r->anchorMax},
                                                         {"pivot", &r->pivot},
                                                         {"pos", &r->anchoredPosition},
                                                         {"size", &r->sizeDelta}};
    // Keys that are absent, or not two numbers, leave what the preset or the component's defaults
    // put there.
    for (const auto& [key, target] : fields) {
        if (auto it = rect.find(key); it != rect.end() && !ReadVec2(*it, *target)) {
            Error(path, std::string("rect.") + key + " must be two numbers");
        }
    }
    if (auto it = rect.find("scale"); it != rect.end()) {
        glm::vec2 scale;
        if (ReadVec2(*it, scale)) {
            // The layout gives x and y only, so z is kept at 1.
            object.transform().SetLocalScale({scale.x, scale.y, 1.0f});
        } else {
            Error(path, "rect.scale must be two numbers");
        }
    }
}

namespace {

// Reads the shared keys of a graphic: colour, whether it takes the pointer, and its rim
// (a key only images and texts allow).
void ReadGraphic(const json& spec, Graphic& graphic, bool raycastByDefault,
                 const std::function<void(const std::string&)>& error) {
    // Set before the key is read, so "raycast" in the file has the last word. ApplyImage passes
    // true for a button's image; raw images and texts pass false and let the pointer through
    // unless the file says otherwise.
    graphic.raycastTarget = raycastByDefault;
    if (auto it = spec.find("color"); it != spec.end()) {
        // A value that is no string becomes an empty optional and shares the error of a malformed
        // colour.
        std::optional<Color> color =
            it->is_string() ? Color::FromHex(it->get<std::string>()) : std::nullopt;
        if (color) {
            graphic.color = *color;
        } else {
            error("color " + it->dump() + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
    }
    if (auto it = spec.find("raycast"); it != spec.end()) {
        if (it->is_boolean()) {
            graphic.raycastTarget = it->get<bool>();
        } else {
            error("raycast must be true or false");
        }
    }
    if (auto it = spec.find("outline"); it != spec.end()) {
        if (it->is_number() && it->get<double>() >= 0.0) {
            graphic.outlineWidth = it->get<float>();
        } else {
            error("outline must be a width of zero or more");
        }
    }
}

}  // namespace

void UiLayoutLoader::ApplyImage(GameObject& object, const json& spec, bool isButton,
                                const std::string& path) {
    // Puts the section in front of each message, so a bad amount in the node "panel/bar" is
    // reported as "panel/bar: image.fillAmount must be a number from 0 to 1".
    auto error = [&](const std::string& what) { Error(path, "image." + what); };
    std::string unknown;
    if (!spec.is_object()) {
        Error(path, "\"image\" must be an object");
        return;
    }
    if (!CheckKeys(spec,
                   {"sprite", "color", "raycast", "type", "fill", "fillOrigin", "fillAmount",
                    "clockwise", "preserveAspect", "outline"},
                   unknown)) {
        error("unknown key " + Quoted(unknown));
    }
    auto* image = object.AddComponent<Image>();
    ReadGraphic(spec, *image, isButton, error);
    if (auto it = spec.find("sprite"); it != spec.end()) {
        // An image may leave its sprite out; only a name that is given has to be in the layout's
        // list.
        if (it->is_string() && _sprites.contains(it->get<std::string>())) {
            image->sprite = it->get<std::string>();
        } else {
            error("sprite " + it->dump() + " is not a sprite of the layout");
        }
    }
    if (auto it = spec.find("type"); it != spec.end()) {
        const std::string type = it->is_string() ? it->get<std::string>() : "";
        if (type == "simple") {
            image->type = ImageType::Simple;
        } else if (type == "sliced") {
            image->type = ImageType::Sliced;
        } else if (type == "filled") {
            image->type = ImageType::Filled;
        } else {
            error("type " + it->dump() + " must be simple, sliced or filled");
        }
    }
    // Read after "type" and sets Filled by itself, so "fill": "radial" is enough without a type,
    // and it also overrides a "type": "simple" next to it.
    if (auto it = spec.find("fill"); it != spec.end()) {
        const std::string fill = it->is_string() ? it->get<std::string>() : "";
        image->type = ImageType::Filled;
        if (fill == "horizontal") {
            image->fillMethod = FillMethod::Horizontal;
        } else if (fill == "vertical") {
            image->fillMethod = FillMethod::Vertical;
        } else if (fill == "radial") {
            image->fillMethod = FillMethod::Radial360;
        } else {
            error("fill " + it->dump() + " must be horizontal, vertical or radial");
        }
    }
    if (auto it = spec.find("fillAmount"); it != spec.end()) {
        // Both ends are allowed. The range is tested on the double, before the value is narrowed
        // to float.
        if (it->is_number() && it->get<double>() >= 0.0 && it->get<double>() <= 1.0) {
            image->fillAmount = it->get<float>();
        } else {
            error("fillAmount must be a number from 0 to 1");
        }
    }
    if (auto it = spec.find("fillOrigin"); it != spec.end()) {
        // The kind of number counts, not only its value: 1 passes, while 1.0 is parsed as a
        // floating-point number and is refused.
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 3) {
            image->fillOrigin = it->get<int>();
        } else {
            error("fillOrigin must be 0, 1, 2 or 3");
        }
    }
    // Both switches share one check through pointers to their fields; a key that is absent leaves
    // the Image's own default.
    for (const auto& [key, target] :
         {std::pair<const char*, bool*>{"clockwise", &image->fillClockwise},
          std::pair<const char*, bool*>{"preserveAspect", &image->preserveAspect}}) {
        if (auto it = spec.find(key); it != spec.end()) {
            if (it->is_boolean()) {
                *target = it->get<bool>();
            } else {
                error(std::string(key) + " must be true or false");
            }
        }
    }
}

void UiLayoutLoader::ApplyRawImage(GameObject& object, const json& spec, const std::string& path) {
    auto error = [&](const std::string& what) { Error(path, "rawImage." + what); };
    std::string unknown;
    if (!spec.is_object()) {
        Error(path, "\"rawImage\" must be an object");
        return;
    }
    if (!CheckKeys(spec, {"color", "raycast"}, unknown)) {
        error("unknown key " + Quoted(unknown));
    }
    // The raw image takes only these shared keys, and "outline" is not among the allowed ones, so
    // giving it is refused above as unknown.
    ReadGraphic(spec, *object.AddComponent<RawImage>(), false, error);
}

void UiLayoutLoader::ApplySpriteRenderer(GameObject& object, const json& spec,
                                         const std::string& path) {
    auto error = [&](const std::string& what) { Error(path, "spriteRenderer." + what); };
    std::string unknown;
    if (!spec.is_object()) {
        Error(path, "\"spriteRenderer\" must be an object");
        return;
    }
    if (!CheckKeys(spec, {"sprite", "color", "sortingOrder"}, unknown)) {
        error("unknown key " + Quoted(unknown));
    }
    auto* layer = object.AddComponent<SpriteRenderer>();
    auto sprite = spec.find("sprite");
    // Unlike in an image, the sprite is required here. A missing key fails the same condition, and
    // the message then says "(missing)", since the end iterator has no value to dump.
    if (sprite != spec.end() && sprite->is_string() &&
        _sprites.contains(sprite->get<std::string>())) {
        layer->sprite = sprite->get<std::string>();
    } else {
        error("sprite " + (sprite == spec.end() ? std::string("(missing)") : sprite->dump()) +
              " is not a sprite of the layout");
    }
    if (auto it = spec.find("color"); it != spec.end()) {
        std::optional<Color> color =
            it->is_string() ? Color::FromHex(it->get<std::string>()) : std::nullopt;
        if (color) {
            layer->color = *color;
        } else {
            error("color " + it->dump() + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
    }
    if (auto it = spec.find("sortingOrder"); it != spec.end()) {
        if (it->is_number_integer()) {
            layer->sortingOrder = it->get<int>();
        } else {
            error("sortingOrder must be a whole number");
        }
    }
}

void UiLayoutLoader::ApplyText(GameObject& object, const json& spec, const std::string& path) {
    auto error = [&](const std::string& what) { Error(path, "text." + what); };
    std::string unknown;
    if (!spec.is_object()) {
        Error(path, "\"text\" must be an object");
        return;
    }
    if (!CheckKeys(spec,
                   {"text", "font", "fontSize", "minFontSize", "color", "align", "bold", "raycast",
                    "outline"},
                   unknown)) {
        error("unknown key " + Quoted(unknown));
    }
    auto* text = object.AddComponent<Text>();
    // A text does not take the pointer by default, so a label drawn over a button's image leaves
    // the press to that image.
    ReadGraphic(spec, *text, false, error);
    if (auto it = spec.find("text"); it != spec.end()) {
        if (it->is_string()) {
            text->text = it->get<std::string>();
        } else {
            error("text must be a text");
        }
    }
    if (auto it = spec.find("font"); it != spec.end()) {
        if (it->is_string()) {
            text->font = it->get<std::string>();
        } else {
            error("font must be a text");
        }
    }
    if (auto it = spec.find("fontSize"); it != spec.end()) {
        // Zero is refused along with negative sizes. Without the key the size the Text component
        // starts with is kept.
        if (it->is_number() && it->get<double>() > 0.0) {
            text->fontSize = it->get<float>();
        } else {
            error("fontSize must be a positive number");
        }
    }
    if (auto it = spec.find("minFontSize"); it != spec.end()) {
        if (it->is_number() && it->get<double>() > 0.0) {
            text->minFontSize = it->get<float>();
        } else {
            error("minFontSize must be a positive number");
        }
    }
    if (auto it = spec.find("align"); it != spec.end()) {
        // The test for a string comes first because get<std::string>() throws on other kinds; a
        // value of the wrong kind then gets the same error as an unknown name.
        auto alignment = it->is_string() ? ParseAlignment(it->get<std::string>()) : std::nullopt;
        if (alignment) {
            text->alignment = *alignment;
        } else {
            error("align " + it->dump() + " is not an alignment");
        }
    }
    if (auto it = spec.find("bold"); it != spec.end()) {
        if (it->is_boolean()) {
            text->bold = it->get<bool>();
        } else {
            error("bold must be true or false");
        }
    }
}

void UiLayoutLoader::ApplyButton(GameObject& object, const json& spec, const std::string& path) {
    auto error = [&](const std::string& what) { Error(path, "button." + what); };
    std::string unknown;
    if (!spec.is_object()) {
        Error(path, "\"button\" must be an object");
        return;
    }
    if (!CheckKeys(spec, {"onClick", "interactable"}, unknown)) {
        error("unknown key " + Quoted(unknown));
    }
    auto* button = object.AddComponent<Button>();
    // Finds a graphic that AddControls has put on this same object before; this is why the button
    // is applied after image, raw image and text.
    button->targetGraphic = object.GetComponent<Graphic>();
    if (auto it = spec.find("interactable"); it != spec.end()) {
        if (it->is_boolean()) {
            button->interactable = it->get<bool>();
        } else {
            error("interactable must be true or false");
        }
    }
    auto it = spec.find("onClick");
    // A button without actions is allowed: it is added and gets no listeners here.
    if (it == spec.end()) {
        return;
    }
    // A single name and a list are brought to one form first. "onClick": ["save", "close"] looks
    // up "save" and then "close" and adds the listeners in that order.
    std::vector<std::string> names;
    if (it->is_string()) {
        names.push_back(it->get<std::string>());
    } else if (it->is_array()) {
        for (const json& entry : *it) {
            if (entry.is_string()) {
                names.push_back(entry.get<std::string>());
            } else {
                error("onClick entries must be action names");
            }
        }
    } else {
        error("onClick must be an action name or a list of them");
    }
    // An unknown name is reported and the loop goes on, so a list with two bad names gives two
    // errors in one load.
    for (const std::string& name : names) {
        if (std::optional<Action> action = FindAction(name)) {
            button->onClick.AddListener(*action);
        } else {
            error("onClick names an unknown action " + Quoted(name));
        }
    }
}

void UiLayoutLoader::ApplyLayout(GameObject& object, const json& spec, const std::string& path) {
    auto error = [&](const std::string& what) { Error(path, "layout." + what); };
    std::string unknown;
    if (!spec.is_object()) {
        Error(path, "\"layout\" must be an object");
        return;
    }
    if (!CheckKeys(spec, {"type", "spacing", "padding", "cellSize", "columns", "fitHeight"},
                   unknown)) {
        error("unknown key " + Quoted(unknown));
    }
    // Without a type the error at the end of the chain below is reported; a type that is not a
    // string makes value() throw, which Load catches and records.
    const std::string type = spec.value("type", std::string());
    // Points to whichever group is added, so that padding and fitHeight are read once for both. It
    // is not null after the chain, because the branch that adds no group returns.
    LayoutGroup* group = nullptr;
    if (type == "vertical") {
        auto* list = object.AddComponent<VerticalLayoutGroup>();
        if (auto it = spec.find("spacing"); it != spec.end()) {
            if (it->is_number()) {
                list->spacing = it->get<float>();
            } else {
                error("spacing of a vertical layout must be a number");
            }
        }
        group = list;
    } else if (type == "grid") {
        auto* grid = object.AddComponent<GridLayoutGroup>();
        // Spacing is two numbers in a grid but a single one in a vertical layout. ReadVec2 is
        // called only when the key is there, so a missing one is no error.
        if (auto it = spec.find("spacing"); it != spec.end() && !ReadVec2(*it, grid->spacing)) {
            error("spacing of a grid must be two numbers");
        }
        if (auto it = spec.find("cellSize"); it != spec.end() && !ReadVec2(*it, grid->cellSize)) {
            error("cellSize must be two numbers");
        }
        if (auto it = spec.find("columns"); it != spec.end()) {
            if (it->is_number_integer() && it->get<int>() > 0) {
                grid->columns = it->get<int>();
            } else {
                error("columns must be a positive whole number");
            }
        }
        group = grid;
    } else {
        error("type must be vertical or grid");
        return;
    }
    if (auto it = spec.find("padding"); it != spec.end()) {
        // The size and the kind of each entry are checked before indexing, so a list of three
        // numbers or one with a text in it is refused as a whole and the padding keeps its
        // default.
        if (it->is_array() && it->size() == 4 &&
            std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_number(); })) {
            group->padding = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                              (*it)[3].get<float>()};
        } else {
            error("padding must be four numbers: left, right, top, bottom");
        }
    }
    if (auto it = spec.find("fitHeight"); it != spec.end()) {
        if (it->is_boolean()) {
            group->fitHeight = it->get<bool>();
        } else {
            error("fitHeight must be true or false");
        }
    }
}

// Runs after the whole tree is built, so content and viewport can be found wherever they stand in
// it.
void UiLayoutLoader::LinkScroll(const PendingLink& link) {
    const json& spec = *link.spec;
    if (!spec.is_object()) {
        Error(link.nodePath, "\"scroll\" must be an object");
        return;
    }
    // Works on a copy because the Context takes the name for its errors from "type", which a
    // scroll in the file does not have. The Context keeps a pointer to the copy, so the copy must
    // be declared before it and outlive it.
    json described = spec;
    described["type"] = "scroll";
    Context ctx(*this, *link.node, link.nodePath, described);
    auto* scroll = link.node->AddComponent<ScrollRect>();
    scroll->content = ctx.ComponentAt<RectTransform>("content");
    // The false makes the viewport optional, while content is asked for without it. With no other
    // keys the list scrolls vertically, not horizontally, and with inertia.
    scroll->viewport = ctx.ComponentAt<RectTransform>("viewport", false);
    scroll->horizontal = ctx.Bool("horizontal", false);
    scroll->vertical = ctx.Bool("vertical", true);
    scroll->inertia = ctx.Bool("inertia", true);
    scroll->decelerationRate = static_cast<float>(ctx.Number("decelerationRate", 0.135));
    // Has to follow the last read, since a key counts as known only because it was asked for
    // above. It walks the spec from the file, not the copy, so the "type" added to the copy is not
    // reported.
    for (const auto& [key, value] : spec.items()) {
        if (!ctx._read.contains(key) && key != "comment") {
            Error(link.nodePath, "scroll has an unknown key " + Quoted(key));
        }
    }
}

// Works like LinkScroll: a copy with a "type" for the error names, then the reads, then the check
// for keys nobody asked for.
void UiLayoutLoader::LinkLayer(const PendingLink& link) {
    const json& spec = *link.spec;
    if (!spec.is_object()) {
        Error(link.nodePath, "\"layer\" must be an object");
        return;
    }
    json described = spec;
    described["type"] = "layer";
    Context ctx(*this, *link.node, link.nodePath, described);
    auto* layer = link.node->AddComponent<UiLayer>();
    // Both buttons are optional. When a layer has a back button as well as a backAction, both are
    // stored and UiLayer::Back tries the button first.
    layer->defaultFocus = ctx.ComponentAt<Button>("focus", false);
    layer->backButton = ctx.ComponentAt<Button>("back", false);
    layer->takesFocus = ctx.Bool("takesFocus", true);
    // Without a backAction the name is empty and onBack stays unset, so the layer relies on its
    // back button, if it has one.
    if (const std::string action = ctx.String("backAction"); !action.empty()) {
        if (std::optional<Action> found = FindAction(action)) {
            layer->onBack = *found;
        } else {
            Error(link.nodePath, "layer.backAction names an unknown action " + Quoted(action));
        }
    }
    for (const auto& [key, value] : spec.items()) {
        if (!ctx._read.contains(key) && key != "comment") {
            Error(link.nodePath, "layer has an unknown key " + Quoted(key));
        }
    }
}

// Runs through the queue in the order the nodes were built, a node's own components before those
// of its children. Each component already exists, but one further down the queue is not configured
// yet, so a configure function may keep a pointer to another component but should not count on its
// values.
void UiLayoutLoader::ConfigureComponents() {
    for (const PendingComponent& pending : _pending) {
        Context ctx(*this, *pending.node, pending.nodePath, *pending.spec);
        pending.type->configure(*pending.component, ctx);
        // A configure function has to ask for each field it supports on each run. One that it
        // reads only under some condition would be reported as unknown whenever the file gives it
        // and the condition does not hold.
        for (const auto& [key, value] : pending.spec->items()) {
            if (key != "type" && key != "comment" && !ctx._read.contains(key)) {
                Error(pending.nodePath, pending.spec->value("type", std::string()) +
                                            " has an unknown key " + Quoted(key));
            }
        }
    }
}

}  // namespace orbitune
