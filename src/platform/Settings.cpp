#include "platform/Settings.h"

#include "platform/Log.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace orbitune {

bool Settings::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("Settings file " + path + " could not be opened; keeping the defaults");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error("Settings file " + path + " is not a JSON object; keeping the defaults");
        return false;
    }
    for (auto& [key, value] : parsed.items()) {
        _values[key] = value;
    }
    return true;
}

bool Settings::ApplyOverride(std::string_view assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        return false;
    }
    std::string key(assignment.substr(0, eq));
    std::string text(assignment.substr(eq + 1));
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || value.is_string()) {
        value = text;
    }
    _values[key] = value;
    return true;
}

void Settings::Set(const std::string& key, nlohmann::json value) {
    _values[key] = std::move(value);
}

std::string Settings::Expand(std::string text) const {
    const std::string token = "{assets}";
    for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos)) {
        text.replace(pos, token.size(), _assetsDir);
        pos += _assetsDir.size();
    }
    return text;
}

nlohmann::json Settings::GetJson(const std::string& key) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return nullptr;
    }
    nlohmann::json value = *it;
    std::function<void(nlohmann::json&)> expand = [&](nlohmann::json& node) {
        if (node.is_string()) {
            node = Expand(node.get<std::string>());
        } else if (node.is_structured()) {
            for (auto& child : node) {
                expand(child);
            }
        }
    };
    expand(value);
    return value;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    if (it->is_string()) {
        return Expand(it->get<std::string>());
    }
    return it->is_null() ? fallback : it->dump();
}

double Settings::GetDouble(const std::string& key, double fallback) const {
    auto it = _values.find(key);
    if (it != _values.end() && it->is_number()) {
        return it->get<double>();
    }
    return fallback;
}

int Settings::GetInt(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    if (it != _values.end() && it->is_number()) {
        return static_cast<int>(it->get<double>());
    }
    return fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto it = _values.find(key);
    if (it != _values.end() && it->is_boolean()) {
        return it->get<bool>();
    }
    return fallback;
}

std::vector<std::string> Settings::GetStringList(const std::string& key) const {
    std::vector<std::string> list;
    auto it = _values.find(key);
    if (it == _values.end()) {
        return list;
    }
    if (it->is_string()) {
        list.push_back(Expand(it->get<std::string>()));
        return list;
    }
    if (it->is_array()) {
        for (const auto& item : *it) {
            if (item.is_string()) {
                list.push_back(Expand(item.get<std::string>()));
            }
        }
    }
    return list;
}

}  // namespace orbitune
