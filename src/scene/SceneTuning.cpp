/*
 * Turns the scene's JSON text into a SceneTuning and gathers the problems found on the way. Load
 * reads the file and hands its text to Parse, which takes the top-level keys through one Reader
 * and the camera and diamonds sections through two more. The readers share the errors list of the
 * result, so problems from the sections land beside those of the top level. A bad value does not
 * end the reading: its field keeps the default and the next key is tried. A SceneTuning comes back
 * either way, so callers must look at errors.
 */
#include "scene/SceneTuning.h"

#include "platform/JsonText.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace orbitune {
namespace {

// Checks and copies the members of one JSON object. It borrows that object and the error list, so
// both must outlive it. An output is written only after its value has passed the checks; otherwise
// it keeps what it held.
class Reader {
  public:
    Reader(const nlohmann::json& root, std::string source, std::vector<std::string>& errors)
        : _root(root), _source(std::move(source)), _errors(errors) {}

    void Number(const char* key, float& out) const {
        // Has to come before _root[key]: on a const nlohmann object, indexing an absent key is
        // undefined behaviour, not an insertion. A key holding null counts as present and is
        // reported as a wrong type instead.
        if (!Present(key)) {
            return;
        }
        if (!_root[key].is_number()) {
            Problem(std::string("\"") + key + "\" must be a number");
            return;
        }
        out = _root[key].get<float>();
    }

    void Count(const char* key, int& out, int minimum) const {
        if (!Present(key)) {
            return;
        }
        const auto& v = _root[key];
        // The JSON type decides, so 8.0 is refused although it is whole. The range runs up to and
        // including 100000, and is compared as long long because narrowing first could bring an
        // oversized number back into range: 4294967297 would turn into 1.
        if (!v.is_number_integer() || v.get<long long>() < minimum || v.get<long long>() > 100000) {
            Problem(std::string("\"") + key + "\" must be a whole number of at least " +
                    std::to_string(minimum));
            return;
        }
        out = v.get<int>();
    }

    void Flag(const char* key, bool& out) const {
        if (!Present(key)) {
            return;
        }
        if (!_root[key].is_boolean()) {
            Problem(std::string("\"") + key + "\" must be true or false");
            return;
        }
        out = _root[key].get<bool>();
    }

    void Vector(const char* key, glm::vec3& out) const {
        if (Present(key)) {
            Vector(_root[key], out, std::string("\"") + key + "\"");
        }
    }

    // An object of the file; null (reported) when it is missing or not an object.
    const nlohmann::json* Section(const char* key) const {
        if (!Present(key)) {
            return nullptr;
        }
        if (!_root[key].is_object()) {
            Problem(std::string("\"") + key + "\" must be an object");
            return nullptr;
        }
        // Points into the borrowed object, so it is good only as long as that document lives.
        return &_root[key];
    }

    bool Vector(const nlohmann::json& node, glm::vec3& out, const std::string& what) const {
        // The size is confirmed before the elements are indexed. Whole numbers pass too, so [0, 2,
        // 5.5] is a valid vector.
        if (!node.is_array() || node.size() != 3 || !node[0].is_number() || !node[1].is_number() ||
            !node[2].is_number()) {
            Problem(what + " must be a list of three numbers");
            return false;
        }
        out = {node[0].get<float>(), node[1].get<float>(), node[2].get<float>()};
        return true;
    }

    void Placements(const char* key, std::vector<SceneTuning::Placement>& out) const {
        if (!Present(key)) {
            return;
        }
        if (!_root[key].is_array()) {
            Problem(std::string("\"") + key + "\" must be a list");
            return;
        }
        // Entries left out close the gap: when the second of three is bad, the third ends up at
        // index 1 of the result, while messages keep the index it has in the file.
        std::vector<SceneTuning::Placement> read;
        for (size_t i = 0; i < _root[key].size(); ++i) {
            const auto& item = _root[key][i];
            std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            SceneTuning::Placement p;
            // The object check comes first because value() throws on anything else. An absent
            // position arrives in Vector as null and fails there, with a message such as
            // "sidePipes[2].position must be a list of three numbers".
            if (!item.is_object() || !Vector(item.value("position", nlohmann::json()), p.position,
                                             where + ".position")) {
                continue;
            }
            // A placement with a wrong field is left out, like one without a position.
            if (OptionalText(item, "kind", p.kind, where) &&
                OptionalNumber(item, "scale", p.scale, where) &&
                OptionalNumber(item, "radius", p.radius, where) &&
                OptionalNumber(item, "length", p.length, where)) {
                // The && chain stops at the first wrong field, so a placement with a bad kind and
                // a bad scale reports only the kind. Numbers it lacks keep the default of 1 from
                // Placement.
                read.push_back(p);
            }
        }
        out = std::move(read);
    }

    // A field a placement may leave out; false (reported) when it is there with a wrong type.
    bool OptionalNumber(const nlohmann::json& item, const char* key, float& out,
                        const std::string& where) const {
        if (!item.contains(key)) {
            return true;
        }
        if (!item[key].is_number()) {
            Problem(where + "." + key + " must be a number");
            return false;
        }
        out = item[key].get<float>();
        return true;
    }

    bool OptionalText(const nlohmann::json& item, const char* key, std::string& out,
                      const std::string& where) const {
        if (!item.contains(key)) {
            return true;
        }
        if (!item[key].is_string()) {
            Problem(where + "." + key + " must be a text");
            return false;
        }
        out = item[key].get<std::string>();
        return true;
    }

    bool Present(const char* key) const {
        if (_root.contains(key)) {
            return true;
        }
        Problem(std::string("\"") + key + "\" is missing");
        return false;
    }

    void Problem(const std::string& text) const {
        std::string line = "Scene tuning " + _source + ": " + text;
        Log::Error(line);
        // The same line goes to the log and to the list, so the two can be matched word for word.
        _errors.push_back(line);
    }

  private:
    const nlohmann::json& _root;
    std::string _source;
    std::vector<std::string>& _errors;
};

}  // namespace

SceneTuning SceneTuning::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        SceneTuning unread;
        unread.errors.push_back("Scene tuning " + path +
                                ": cannot be read; every scene value stays zero");
        Log::Error(unread.errors.back());
        return unread;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

SceneTuning SceneTuning::Parse(const std::string& json, const std::string& sourceName) {
    SceneTuning t;
    JsonResult<nlohmann::json> parsed = JsonText::Parse(json);
    // Text that does not parse becomes null here, so a syntax error and a valid document that is,
    // say, a list leave by the same exit below.
    nlohmann::json root = parsed ? std::move(*parsed) : nlohmann::json();
    if (!root.is_object()) {
        t.errors.push_back("Scene tuning " + sourceName +
                           ": not a JSON object; every scene value stays zero");
        Log::Error(t.errors.back());
        return t;
    }
    Reader r(root, sourceName, t.errors);
    r.Number("noteSpawnY", t.noteSpawnY);
    r.Number("noteTapY", t.noteTapY);
    r.Count("poolSize", t.poolSize, 1);
    r.Number("ballStartAngle", t.ballStartAngle);
    r.Number("ballOrbitRadius", t.ballOrbitRadius);
    r.Number("ballScale", t.ballScale);
    r.Number("ringRadius", t.ringRadius);
    r.Count("ringSlots", t.ringSlots, 1);
    r.Number("pipeRadius", t.pipeRadius);
    r.Number("pipeLength", t.pipeLength);
    r.Placements("sidePipes", t.sidePipes);
    r.Placements("decorations", t.decorations);
    r.Count("platformSlots", t.platformSlots, 1);
    if (r.Present("soundSlots")) {
        if (root["soundSlots"].is_array()) {
            for (const auto& slot : root["soundSlots"]) {
                // An entry that is not a text still takes its place as an empty one, since a clip
                // is found by position: in ["a", null, "b"] the last must stay at index 2.
                t.soundSlots.push_back(slot.is_string() ? slot.get<std::string>() : "");
            }
        } else {
            r.Problem("\"soundSlots\" must be a list of clip paths");
        }
    }
    if (const nlohmann::json* camera = r.Section("camera")) {
        // The longer source name tells a section's messages from top-level ones. When the section
        // itself is absent, that is the single problem reported and its members are not checked.
        Reader cr(*camera, sourceName + " camera", t.errors);
        cr.Vector("position", t.cameraPosition);
        cr.Vector("lookAt", t.cameraLookAt);
        cr.Number("fieldOfView", t.cameraFieldOfView);
        cr.Flag("followBall", t.cameraFollowsBall);
    }
    if (const nlohmann::json* diamonds = r.Section("diamonds")) {
        Reader dr(*diamonds, sourceName + " diamonds", t.errors);
        // Zero is accepted here, unlike for the pool and the slots, so a scene may have no
        // diamonds.
        dr.Count("count", t.diamondCount, 0);
        dr.Number("spacing", t.diamondSpacing);
        dr.Number("radius", t.diamondRadius);
        dr.Number("startZ", t.diamondStartZ);
    }
    // Flights must run toward the ball: the spawn point lies beyond the tap line.
    if (t.noteSpawnY <= t.noteTapY) {
        r.Problem("\"noteSpawnY\" must lie beyond \"noteTapY\"");
    }
    return t;
}

}  // namespace orbitune
